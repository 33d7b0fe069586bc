#!/usr/bin/env bash
# Runs a Windows program under Wine with the prefix of the build it belongs to: WINEPREFIX when
# set, otherwise wine-prefix/ in the current folder's build (found by its CMakeCache.txt).
set -euo pipefail
if [[ -z "${WINEPREFIX:-}" ]]; then
    dir=$PWD
    while [[ "$dir" != / && ! -f "$dir/CMakeCache.txt" ]]; do
        dir=$(dirname "$dir")
    done
    [[ "$dir" == / ]] && dir=$PWD
    export WINEPREFIX="$dir/wine-prefix"
fi
export WINEDEBUG=${WINEDEBUG:--all}
# No desktop integration or Mono/Gecko prompts in a fresh prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
exec wine "$@"
