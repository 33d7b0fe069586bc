#!/usr/bin/env python3
"""Runs the editor's benchmark rows under Wine and, when the Linux benchmark build is there, the
same rows of the Linux editor in the same run, and prints the two side by side.

Usage: tools/bench-windows.py WINDOWS_BENCH_BUILD [LINUX_BENCH_BUILD] [ROW ...]

The Windows rows come from bench_app_open.exe (bench/app/BenchOpenTimed.cpp), the Linux ones from
bench_app (bench/app/BenchEditor.cpp), which name them alike. Both need a display.
"""
import json
import os
import re
import subprocess
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))

# What each row measures, and the figure compared: a time in ms or a counter.
LABELS = {
    "BM_OpenLinkFile/100000/0": "Open of 100,000 maps, both lists filled",
    "BM_OpenLinkFile/1000000/0": "Open of 1,000,000 maps, both lists filled",
    "BM_DeleteSelectedRows/20000/0": "Delete of all 20,000 rows of a hub",
    "BM_UndoDeleteSelectedRows/20000": "Undo of that Delete",
    "BM_DeleteSelectedRows/100000/0": "Delete of all 100,000 rows of a hub",
    "BM_UndoDeleteSelectedRows/100000": "Undo of that Delete",
    "BM_RouteBoxOfAChain/50000": "Path Finder on a 50,000-map chain, box on screen",
    "BM_MemoryAfterOpen/1000000": "memory after opening 1,000,000 maps",
    "BM_NeighbourhoodLayout/1": "neighbourhood of a 100,000 hub, layout, depth 1",
    "BM_NeighbourhoodLayout/2": "neighbourhood of a 100,000 hub, layout, depth 2",
    "BM_NeighbourhoodLayout/3": "neighbourhood of a 100,000 hub, layout, depth 3",
    "BM_NeighbourhoodPaint/2": "neighbourhood of a 100,000 hub, one paint, depth 2",
    "BM_NeighbourhoodPaint/3": "neighbourhood of a 100,000 hub, one paint, depth 3",
    "BM_FindMaps/1000000/1": "Find map, 1 character typed, 1,000,000 maps",
    "BM_FindMaps/1000000/2": "Find map, 2 characters typed, 1,000,000 maps",
    "BM_FindMaps/1000000/5": "Find map, 5 characters typed, 1,000,000 maps",
    "BM_FindFoldNames/1000000": "Find map's first search: names folded",
    "BM_OpenFindMap/1000000": "Find map opened, every map listed",
    "BM_ChooseFromHub/100000/0": "From: a hub of 100,000 chosen after its neighbour",
    "BM_ChooseFromHub/100000/1": "From: the neighbour chosen again",
}
COUNTER_FIGURES = {"BM_MemoryAfterOpen": ("resident_MiB", "MiB")}

ROW = re.compile(r"^(BM_\S+)\s+([\d.]+) ms\s+([\d.]+) ms\s+(\d+)\s*(.*)$")
ERROR = re.compile(r"^(BM_\S+)\s+ERROR OCCURRED: '(.*)'")


def figure(name, time_ms, counters):
    kind = name.split("/")[0]
    if kind in COUNTER_FIGURES:
        key, unit = COUNTER_FIGURES[kind]
        value = counters.get(key)
        return (float(value), unit) if value is not None else (None, unit)
    return time_ms, "ms"


def run_windows(build, rows):
    exe = os.path.join("bench", "app", "bench_app_open.exe")
    command = [os.path.join(TOOLS, "wine-run.sh"), exe] + rows
    results, errors = {}, {}
    with subprocess.Popen(command, cwd=build, stdout=subprocess.PIPE, text=True) as process:
        for line in process.stdout:
            sys.stdout.write(line)
            sys.stdout.flush()
            match = ROW.match(line.strip())
            if match:
                counters = dict(item.split("=", 1) for item in match.group(5).split() if "=" in item)
                results[match.group(1)] = figure(match.group(1), float(match.group(2)), counters)
            elif ERROR.match(line.strip()):
                error = ERROR.match(line.strip())
                errors[error.group(1)] = error.group(2)
    return results, errors, process.returncode


def run_linux(build, names):
    exe = os.path.abspath(os.path.join(build, "bench", "app", "bench_app"))
    if not os.access(exe, os.X_OK):
        return None
    pattern = "^(" + "|".join(re.escape(name) for name in names) + ")(/.*)?$"
    done = subprocess.run([exe, "--benchmark_filter=" + pattern, "--benchmark_format=json"],
                          cwd=build, stdout=subprocess.PIPE, text=True, check=False)
    try:
        report = json.loads(done.stdout)
    except json.JSONDecodeError:
        return {}
    results = {}
    for bench in report.get("benchmarks", []):
        # Google Benchmark adds what a row was run with to its name.
        name = re.sub(r"(/iterations:\d+|/manual_time|/real_time)+$", "", bench["name"])
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[bench.get("time_unit", "ns")]
        if bench.get("error_occurred"):
            continue
        results[name] = figure(name, bench["real_time"] * scale, bench)
    return results


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    windows_build = sys.argv[1]
    linux_build = sys.argv[2] if len(sys.argv) > 2 else "build-bench"
    rows = sys.argv[3:]
    windows, errors, status = run_windows(windows_build, rows)
    names = list(windows) + list(errors)
    linux = run_linux(linux_build, names) if names else None

    print()
    print("%-52s %16s %16s %8s" % ("row", "Windows (Wine)", "Linux", "ratio"))
    for name in names:
        label = LABELS.get(name, name)
        value, unit = windows.get(name, (None, ""))
        shown = "%.1f %s" % (value, unit) if value is not None else "error"
        if linux is None:
            peer, ratio = "no build", ""
        elif name in linux and linux[name][0] is not None:
            peer = "%.1f %s" % linux[name]
            ratio = "%.2f" % (value / linux[name][0]) if value is not None and linux[name][0] else ""
        else:
            peer, ratio = "-", ""
        print("%-52s %16s %16s %8s" % (label, shown, peer, ratio))
    if linux is None:
        print("\nNo Linux figures: `make bench` builds them (%s)." % linux_build)
    sys.exit(1 if status != 0 or errors else 0)


if __name__ == "__main__":
    main()
