#!/usr/bin/env bash
# Installs the Debian packages a target needs, only those that are missing.
# Usage: tools/install-deps.sh build|test|bench|fuzz|package|windows ...
set -euo pipefail

build=(build-essential cmake ninja-build pkg-config libwxgtk3.2-dev libgtk-3-dev libxtst-dev libcli11-dev)
test=(googletest libgtest-dev libgmock-dev xvfb xauth dbus dbus-x11 at-spi2-core xdotool
      python3 python3-pyatspi python3-pil graphviz)
bench=(libbenchmark-dev libboost-graph-dev libinih-dev libsimpleini-dev xvfb xauth)
# The sanitizer runtime of Debian's default clang, whichever version that is.
fuzz=(clang libclang-rt-dev)
package=(dpkg-dev file desktop-file-utils xvfb xauth xdotool)
# The Windows build: the posix-thread cross compiler, GoogleTest's sources, Wine to run the tests
# (64-bit only), Python for the generated world the command line is compared on and with Pillow
# for the icon resource, NSIS for the installer and xdotool to see its program's window.
windows=(mingw-w64 g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb xauth python3
         python3-pil nsis xdotool)

wanted=("${build[@]}")
for group in "$@"; do
    case "$group" in
        build) ;;
        test) wanted+=("${test[@]}") ;;
        bench) wanted+=("${bench[@]}") ;;
        fuzz) wanted+=("${fuzz[@]}") ;;
        package) wanted+=("${package[@]}") ;;
        windows) wanted+=("${windows[@]}") ;;
        *) echo "install-deps: unknown group '$group'" >&2; exit 64 ;;
    esac
done

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "These packages are missing and I am neither root nor able to use sudo:" >&2
    echo "  ${missing[*]}" >&2
    echo "Install them with: apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another install may hold the package lock (parallel builds, an unattended upgrade): wait for it.
lock_wait=(-o DPkg::Lock::Timeout=900)
"${as_root[@]}" apt-get "${lock_wait[@]}" update -qq
"${as_root[@]}" apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
