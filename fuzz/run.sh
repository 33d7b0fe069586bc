#!/usr/bin/env bash
# Runs every harness of a fuzz build for the given seconds, seeded from the samples and the
# tests' fixtures. Exits non-zero on the first finding; the crashing input is kept in
# fuzz/artifacts/ to become a regression test.
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

seeds="$root/fuzz/corpus-work/seeds"
rm -rf "$seeds" && mkdir -p "$seeds" "$root/fuzz/artifacts"
# -size counts in whole units rounded up, so "-size -1M" would match only empty files.
find "$root/examples" "$root/tests" "$root/fuzz/seeds" -type f \
    \( -name '*.ini' -o -path '*/seeds/*' \) -size -1048576c -exec cp -t "$seeds" {} + \
    2>/dev/null || true
count=$(find "$seeds" -type f | wc -l)
if [[ $count -eq 0 ]]; then
    echo "no seed was copied to $seeds" >&2
    exit 1
fi
echo "== $count seeds"

for harness in fuzz_ini_read fuzz_linkfile_read fuzz_ini_roundtrip fuzz_cli; do
    corpus="$root/fuzz/corpus-work/$harness"
    mkdir -p "$corpus"
    echo "== $harness, ${seconds}s"
    log="$root/fuzz/corpus-work/$harness.log"
    status=0
    "$build/fuzz/$harness" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$root/fuzz/artifacts/$harness-" \
        "$corpus" "$seeds" >"$log" 2>&1 || status=$?
    grep -E '^(INFO: seed corpus|stat::number_of_executed_units|stat::new_units_added|Done )|(INITED|DONE) +cov' "$log" || true
    if [[ $status -ne 0 ]]; then
        tail -n 60 "$log" >&2
        echo "$harness found a fault" >&2
        exit 1
    fi
done
