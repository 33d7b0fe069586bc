#!/usr/bin/env python3
"""Writes a generated link file of MAPS maps to standard output, the same bytes for the same SEED.

Usage: tools/make-world.py MAPS [SEED]

Besides a long chain and random connections it carries what real files carry: names in many
scripts, an empty and a missing name, a name that is not UTF-8, a hub, repeated and one-sided
connections, pairs naming no map, mixed line ends and a byte-order mark.
"""
import random
import sys

WORDS = ["Harbour", "Mill", "Gate", "Ridge", "Cellar", "Ærø", "Nordheim Øst", "Brûlée",
         "漢字の村", "Москва", "Ελλάδα", "שלום", "قرية", "🐉 Lair", "Pilgrim's Steps"]


def main():
    maps = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 13)
    out = sys.stdout.buffer
    out.write(b"\xef\xbb\xbf[List]\r\n")
    out.write(b"Count=%d\r\n" % maps)
    for i in range(maps):
        if i == 7:
            continue  # a missing name
        name = "" if i == 8 else f"{rng.choice(WORDS)} {i}"
        data = name.encode()
        if i == 9:
            data += b" \xff\xfe broken"
        out.write(b"%d_name=%s%s" % (i, data, b"\n" if i % 3 == 0 else b"\r\n"))
    out.write(b"[Edges]\r\n")
    neighbours = [[] for _ in range(maps)]
    for i in range(maps - 1):
        if i % 1000 != 999:  # islands every thousand maps
            neighbours[i].append(i + 1)
    for _ in range(maps):
        a, b = rng.randrange(maps), rng.randrange(maps)
        neighbours[a].append(b)
    hub = maps // 2
    neighbours[hub].extend(rng.randrange(maps) for _ in range(min(maps, 5000)))
    neighbours[3].extend([3, maps + 5, -1, 4, 4])
    # Lines are numbered without gaps, as a reader stops at the first missing number.
    line = 0
    for i, targets in enumerate(neighbours):
        if targets:
            pairs = ";".join(f"{i};{t}" for t in targets)
            out.write(f"{line}={pairs}\r\n".encode())
            line += 1


if __name__ == "__main__":
    main()
