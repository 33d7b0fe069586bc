#!/usr/bin/env bash
# Runs the Windows build's suites under Wine, the editor's in-process tests included, then
# compares quillmere-cli.exe with the Linux build byte for byte.
# Usage: tools/test-windows.sh WINDOWS_BUILD LINUX_CLI [JOBS]
set -euo pipefail
build=$(cd "$1" && pwd)
linux_cli=$(realpath "$2")
jobs=${3:-2}
tools=$(cd "$(dirname "$0")" && pwd)

# The editor's tests open real windows, so Wine needs an X display (make test-windows starts a
# virtual one when none is open).
if [[ -f "$build/tests/app/CTestTestfile.cmake" && -z "${DISPLAY:-}" ]]; then
    echo "test-windows.sh: the editor's tests need a display; run under xvfb-run" >&2
    exit 1
fi

export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
# One persistent server for the whole run, stopped at its end.
mkdir -p "$WINEPREFIX"
wineserver -p
# Without one program run to the end first, parallel first starts can hang. The first run also
# fills a fresh prefix; Wine's helper processes it leaves running must not hold ctest's output.
"$tools/wine-run.sh" cmd /c exit > /dev/null 2>&1 < /dev/null
# A program that crashes prints its backtrace and ends, instead of waiting in a crash dialog
# that nobody closes.
"$tools/wine-run.sh" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 \
    /f > /dev/null 2>&1 < /dev/null
# The virtual display has no window manager, and Wine would wait two seconds for one each time a
# window of its own is hidden.
"$tools/wine-run.sh" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    > /dev/null 2>&1 < /dev/null
# Wine ends its desktop a second after the last program leaves it, and the window that starts it
# again hands it its error output: ctest would then wait for that test until the desktop ends.
# A program that waits for a line that never comes keeps the desktop for the whole run.
exec {line}< <(sleep infinity)
never=$!
trap 'kill $never 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
"$tools/wine-run.sh" cmd /c "set /p LINE=" <&"$line" > /dev/null 2>&1 &
# The first window of the run starts Wine's COM service, which would otherwise hold the output of
# whichever test started it until the run ends.
if [[ -f "$build/tests/app/app_tests.exe" ]]; then
    (cd "$build/tests/app" && "$tools/wine-run.sh" app_tests.exe \
        --gtest_filter=MainDialogTest.OpensEmptyWithFourColumnsAndTheIcon > /dev/null 2>&1 < /dev/null) ||
        true
fi

(cd "$build" && ctest --output-on-failure -j "$jobs")
"$tools/compare-windows-cli.sh" "$linux_cli" "$build/cli/quillmere-cli.exe"
