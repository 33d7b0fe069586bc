#!/usr/bin/python3
"""Checks the neighbourhood's rings against Graphviz's twopi, which puts every node on the ring
of its breadth-first distance from the root.

Usage: twopi_rings_check.py CLI. Needs Graphviz. Writes a generated world (a chain, random
connections, a hub, an island), lays out the neighbourhood of several maps at every depth with
CLI neighbourhood, lays out the whole world with twopi rooted at the same map from CLI dot, and
checks that every drawn map's ring is its distance from the centre in twopi's picture.
"""
import math
import os
import random
import subprocess
import sys
import tempfile

MAPS = 400
HUB = 17
RANKSEP = 1.0  # inches between twopi's rings


def world():
    rng = random.Random(26)
    pairs = [[] for _ in range(MAPS)]
    for i in range(MAPS - 1):
        if i % 100 != 99:
            pairs[i].append(i + 1)
    for _ in range(MAPS // 2):
        pairs[rng.randrange(MAPS)].append(rng.randrange(MAPS))
    pairs[HUB] += rng.sample(range(MAPS), 250)
    lines = ["[List]", "Count=%d" % MAPS] + ["%d_name=Map %d" % (i, i) for i in range(MAPS)]
    lines.append("[Edges]")
    lines += ["%d=%s" % (i, ";".join("%d;%d" % (i, t) for t in targets) or "%d;%d" % (i, i))
              for i, targets in enumerate(pairs)]
    return "".join(line + "\r\n" for line in lines)


def twopi_rings(dot, centre):
    plain = subprocess.run(["twopi", "-Groot=%d" % centre, "-Granksep=%g" % RANKSEP,
                            "-Goverlap=true", "-Tplain"], input=dot, check=True,
                           capture_output=True, text=True).stdout
    at = {}
    for line in plain.splitlines():
        words = line.split()
        if words and words[0] == "node":
            at[int(words[1])] = (float(words[2]), float(words[3]))
    x0, y0 = at[centre]
    return {m: math.hypot(x - x0, y - y0) / RANKSEP for m, (x, y) in at.items()}


def main():
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "world.ini")
        with open(path, "w", newline="") as f:
            f.write(world())
        dot = subprocess.run([cli, "dot", path], check=True, capture_output=True,
                             text=True).stdout
        checked = 0
        for centre in (HUB, 0, 150, 199, 305):
            rings = twopi_rings(dot, centre)
            for depth in (1, 2, 3):
                rows = subprocess.run([cli, "neighbourhood", path, str(centre), "--depth",
                                       str(depth)], check=True, capture_output=True,
                                      text=True).stdout.splitlines()
                for row in rows:
                    fields = row.split("\t")
                    m, ring = int(fields[0]), int(fields[2])
                    if abs(rings[m] - ring) > 0.01:
                        print("twopi_rings_check: map %d of the neighbourhood of %d at depth %d "
                              "is on ring %d; twopi puts it at %.3f" % (m, centre, depth, ring,
                                                                        rings[m]),
                              file=sys.stderr)
                        return 1
                    checked += 1
    print("twopi_rings_check: %d drawn maps on twopi's rings" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
