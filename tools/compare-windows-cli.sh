#!/usr/bin/env bash
# Runs the Linux and the Windows quillmere-cli (under Wine) on the examples, on a copy with a
# non-ASCII file name and on a generated world of 100,000 maps, and fails unless standard output,
# standard error, exit code and every written file are the same bytes.
# Usage: tools/compare-windows-cli.sh LINUX_CLI WINDOWS_CLI_EXE
set -euo pipefail
linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
# Wine reads the arguments and file names in the locale's encoding.
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/linux" "$work/windows"
cp "$root"/examples/*.ini "$work/in/"
cp "$root/examples/world.ini" "$work/in/Karté 漢字.ini"
"$root/tools/make-world.py" 100000 > "$work/in/world-100000.ini"

# One run of one build: its output, errors and exit code go to side/NAME.*; OUT in the
# arguments is the file normalize writes, side/NAME.ini, and SVG the picture neighbourhood draws,
# side/NAME.svg.
run() {
    local side=$1 name=$2
    shift 2
    local args=("${@/#OUT/../$side/$name.ini}")
    args=("${args[@]/#SVG/../$side/$name.svg}")
    local cli=("$linux_cli")
    [[ "$side" == windows ]] && cli=("$root/tools/wine-run.sh" "$windows_cli")
    local code=0
    (cd "$work/in" && "${cli[@]}" "${args[@]}" > "../$side/$name.out" 2> "../$side/$name.err") ||
        code=$?
    echo "$code" > "$work/$side/$name.exit"
}

cases=0
compare() {
    local name=$1
    shift
    run linux "$name" "$@"
    run windows "$name" "$@"
    cases=$((cases + 1))
}

for file in world.ini missing-list.ini missing-edges.ini "Karté 漢字.ini" world-100000.ini; do
    tag=${file%.ini}
    compare "$tag.normalize" normalize "$file" OUT
    compare "$tag.check" check "$file"
    compare "$tag.dot" dot "$file"
    compare "$tag.connections" connections "$file" 2
    compare "$tag.neighbourhood" neighbourhood "$file" 2 --svg SVG
    for text in a 12 "ST" "Ö" "漢"; do
        compare "$tag.find-$text" find "$file" "$text"
    done
done
for depth in 1 3; do
    compare "world.neighbourhood.$depth" neighbourhood world.ini 22 --depth $depth --svg SVG
    compare "world-100000.neighbourhood.$depth" neighbourhood world-100000.ini 777 --depth $depth
    compare "world-100000.hub.$depth" neighbourhood world-100000.ini 50000 --depth $depth --svg SVG
done
for pair in "24 36" "39 1" "35 41" "0 41"; do
    compare "world.route.${pair/ /-}" route world.ini $pair
    compare "Karté 漢字.route.${pair/ /-}" route "Karté 漢字.ini" $pair
done
for pair in "0 99999" "12 98765" "50000 3" "7 8" "999 1000"; do
    compare "world-100000.route.${pair/ /-}" route world-100000.ini $pair
done
# A path starting with "/" is a path, and the error names it as given. (A missing file is left
# out: its cause is in each system's own words.)
compare absolute.check check "$work/in/world.ini"
compare folder.route route "$work/in" 1 2

if ! diff -r "$work/linux" "$work/windows"; then
    echo "compare-windows-cli: the Windows build's output differs (above)" >&2
    exit 1
fi
echo "compare-windows-cli: $cases runs, byte for byte the same ($(ls "$work/linux" | wc -l) files)"
