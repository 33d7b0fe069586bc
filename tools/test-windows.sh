#!/usr/bin/env bash
# Runs the Windows build's suites under Wine, then compares quillmere-cli.exe with the Linux
# build byte for byte. Usage: tools/test-windows.sh WINDOWS_BUILD LINUX_CLI [JOBS]
set -euo pipefail
build=$(cd "$1" && pwd)
linux_cli=$(realpath "$2")
jobs=${3:-2}
tools=$(cd "$(dirname "$0")" && pwd)

export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
# A persistent server for the whole run; the first start of a fresh prefix also creates it.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Without one program run to the end first, parallel first starts can hang.
"$tools/wine-run.sh" cmd /c exit

(cd "$build" && ctest --output-on-failure -j "$jobs")
"$tools/compare-windows-cli.sh" "$linux_cli" "$build/cli/quillmere-cli.exe"
