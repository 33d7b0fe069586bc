#!/usr/bin/env bash
# Checks the Debian package built by `make package`: its dependencies, its contents, that apt
# would install it here, and that both programs run from a scratch root it is unpacked into.
set -euo pipefail
# The editor needs a display; start a virtual one when none is open.
[[ -n ${DISPLAY:-} ]] || exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(Quillmere VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=build-package/quillmere_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "no package at $deb" >&2; exit 1; }

fail() { echo "package check: $*" >&2; exit 1; }

info=$(dpkg-deb --info "$deb")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
echo "Depends: $depends"
grep -q 'libwxgtk3.2-1' <<<"$depends" || fail "the wxWidgets GTK3 runtime is not a dependency"
grep -q "Version: $version" <<<"$info" || fail "version is not $version"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/Quillmere ./usr/bin/quillmere-cli \
    ./usr/share/applications/quillmere.desktop ./usr/share/mime/packages/quillmere.xml \
    ./usr/share/icons/hicolor/16x16/apps/quillmere.png ./usr/share/icons/hicolor/32x32/apps/quillmere.png \
    ./usr/share/icons/hicolor/48x48/apps/quillmere.png ./usr/share/icons/hicolor/scalable/apps/quillmere.svg \
    ./usr/share/man/man1/quillmere-cli.1.gz; do
    grep -qx "$path" <<<"$contents" || fail "missing $path"
done

# The README and every picture it shows, beside it as its links expect.
doc=./usr/share/doc/quillmere
grep -qx "$doc/README.md" <<<"$contents" || fail "missing $doc/README.md"
for picture in $(grep -o '](docs/[^)]*)' README.md | sed 's/^](//; s/)$//'); do
    grep -qx "$doc/$picture" <<<"$contents" || fail "the README shows $picture, which is not shipped"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# apt must be able to install it on a clean root: with an empty package status it resolves every
# dependency from the package sources, as on a machine where nothing is installed yet.
: >"$root.status"
apt-get install --simulate --no-install-recommends -o Dir::State::status="$root.status" "./$deb" \
    >"$root.apt" 2>&1 || { cat "$root.apt" >&2; fail "apt cannot install it on a clean root"; }
grep -q '^Inst quillmere ' "$root.apt" || fail "apt did not plan to install quillmere"
rm -f "$root.status" "$root.apt"
dpkg-deb -x "$deb" "$root"
[[ $("$root/usr/bin/quillmere-cli" --version) == *"$version"* ]] || fail "quillmere-cli --version"
desktop-file-validate "$root/usr/share/applications/quillmere.desktop" 2>/dev/null ||
    ! command -v desktop-file-validate >/dev/null || fail "desktop entry does not validate"

# The editor starts from the unpacked root and shows its dialog.
run_editor() {
    "$root/usr/bin/Quillmere" &
    local pid=$!
    for _ in $(seq 50); do
        if xdotool search --name '^Quillmere$' >/dev/null 2>&1; then
            kill "$pid"; wait "$pid" 2>/dev/null || true
            return 0
        fi
        sleep 0.2
    done
    kill "$pid" 2>/dev/null || true
    return 1
}
run_editor || fail "the editor did not show its dialog"
echo "package check: $deb is fine"
