#!/usr/bin/env bash
# Runs every benchmark binary of the build folder it is started in.
set -euo pipefail
status=0
for bin in $(find bench -maxdepth 3 -type f -name 'bench_*' -perm -u+x | sort); do
    echo "== $bin"
    "$bin" --benchmark_counters_tabular=true "$@" || status=1
done
exit $status
