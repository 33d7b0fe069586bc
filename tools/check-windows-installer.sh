#!/usr/bin/env bash
# Checks the Windows installer built by `make package-windows` under Wine, in a fresh prefix of
# its own inside the build folder: a silent install puts every packaged file under Program Files
# with its Start-menu entry, uninstall entry and "Open with" registration; the installed editor
# shows its window; a silent uninstall takes all of it away again.
# Usage: tools/check-windows-installer.sh [PACKAGE_BUILD]   (default build-windows-package)
set -euo pipefail
# The editor needs a display; start a virtual one when none is open.
[[ -n ${DISPLAY:-} ]] || exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
tools=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$tools/../build-windows-package}" && pwd)

fail() { echo "installer check: $*" >&2; exit 1; }

installer=$(find "$build" -maxdepth 1 -name '*-win64-setup.exe' | head -n 1)
[[ -n $installer ]] || fail "no *-win64-setup.exe in $build"
# What the installer carries is what cpack staged for it.
staged=$build/_CPack_Packages/win64/NSIS/$(basename "$installer" .exe)
[[ -d $staged ]] || fail "no staged files at $staged"

export WINEPREFIX=$build/installer-prefix
export WINEDEBUG=-all
rm -rf "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true' EXIT
run_wine() { timeout 120 "$tools/wine-run.sh" "$@" < /dev/null; }
has_key() { run_wine reg query "$1" > /dev/null 2>&1; }
# The next step starts only once every Wine process of the prefix has ended.
settle() { timeout 180 wineserver -w || fail "Wine processes still running after $1"; }

run_wine cmd /c exit > /dev/null 2>&1 || fail "cannot start Wine"
settle "creating the prefix"

programs="$WINEPREFIX/drive_c/Program Files/Quillmere"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillmere"
classes='HKLM\Software\Classes'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere'
app_key="$classes\\Applications\\Quillmere.exe"
open_with_key="$classes\\.ini\\OpenWithList\\Quillmere.exe"
had_ini_key=no
has_key "$classes\\.ini" && had_ini_key=yes
ini_default() { run_wine reg query "$classes\\.ini" /ve 2>/dev/null | tr -d '\r' || true; }
ini_default_before=$(ini_default)

echo "Installing $(basename "$installer")"
run_wine "$installer" /S || fail "the installer failed"
settle "the install"

(cd "$staged" && find . -type f) | while read -r file; do
    cmp -s "$staged/$file" "$programs/$file" || fail "not installed: $file"
done
[[ -f $programs/Uninstall.exe ]] || fail "no Uninstall.exe"
# The README shows its pictures from beside it.
for picture in $(grep -o '](docs/[^)]*)' "$programs/README.md" | sed 's/^](//; s/)$//'); do
    [[ -f $programs/$picture ]] || fail "the README shows $picture, which is not installed"
done
has_key "$uninstall_key" || fail "no uninstall entry"

if [[ -f $staged/Quillmere.exe ]]; then
    [[ -f $start_menu/Quillmere.lnk ]] || fail "no Start-menu entry"
    command=$(run_wine reg query "$app_key\\shell\\open\\command" /ve | tr -d '\r')
    grep -qF '"C:\Program Files\Quillmere\Quillmere.exe" "%1"' <<<"$command" ||
        fail "Open with: $command"
    has_key "$app_key\\SupportedTypes" || fail "Open with: no supported types"
    has_key "$open_with_key" || fail "Open with: not in the .ini list"
    [[ $(ini_default) == "$ini_default_before" ]] || fail "the .ini files' default program changed"

    "$tools/wine-run.sh" "$programs/Quillmere.exe" > /dev/null 2>&1 < /dev/null &
    pid=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quillmere$' 2>/dev/null | head -n 1) ||
        true
    [[ -n $wid ]] || { kill "$pid" 2>/dev/null; fail "the installed editor showed no window"; }
    echo "The installed editor shows its window"
    xdotool windowfocus --sync "$wid" key Escape 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "The editor did not end on Escape here; ending it"
        kill "$pid"
    fi
    wait "$pid" 2>/dev/null || true
    settle "closing the editor"
else
    echo "The package has no Quillmere.exe (the editor is not built for Windows): not started"
fi

# The uninstaller copies itself away and returns at once; settle waits for the copy to finish.
echo "Uninstalling"
run_wine "$programs/Uninstall.exe" /S || fail "the uninstaller failed"
settle "the uninstall"

[[ ! -e $programs ]] || fail "left behind: $(cd "$programs" && find . | tr '\n' ' ')"
[[ ! -e $start_menu ]] || fail "left behind: the Start-menu folder"
for key in "$uninstall_key" "$app_key" "$open_with_key" 'HKLM\Software\Quillmere developers'; do
    ! has_key "$key" || fail "left behind: $key"
done
if [[ $had_ini_key == no ]]; then
    ! has_key "$classes\\.ini" || fail "left behind: $classes\\.ini"
else
    [[ $(ini_default) == "$ini_default_before" ]] || fail "the .ini files' default program changed"
fi
echo "installer check: installs, starts and uninstalls leaving nothing"
