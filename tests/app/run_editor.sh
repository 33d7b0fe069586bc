#!/usr/bin/env bash
# Starts the editor, waits for its dialog, presses the given keys and expects the program to end
# on its own with status 0.   Usage: run_editor.sh EXECUTABLE KEYS...
set -euo pipefail
exe=$1
shift
"$exe" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillmere$' | head -n 1)
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers "$@"
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "run_editor: the editor is still running after $*" >&2
    exit 1
fi
trap - EXIT
wait "$pid"
