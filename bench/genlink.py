#!/usr/bin/env python3
"""Writes the polyline-linking benchmark's drawing.

genlink.py SLOTS OUT.dxf

Slots 10 long and 4 wide on a grid (20 apart across, 10 up), each of two
lines and two half circles, on layer PART: loose pieces as an imported
outline brings them. The pieces of all slots are shuffled and every line is
drawn in a random direction. Some slots bring the work the linking does
besides the join:
- every 5th slot: its bottom side as two overlapping lines;
- every 7th: its left half circle as two overlapping arcs;
- every 11th: a short line lying on its top side;
- every 6th: the whole slot as one closed polyline (exploded first);
- every 9th: a hole circle in its middle, drawn twice in every 18th.
"""
import math
import random
import sys


def main():
    slots, out = int(sys.argv[1]), sys.argv[2]
    rnd = random.Random(5126)
    side = max(1, int(math.ceil(math.sqrt(slots))))
    pieces = []
    for s in range(slots):
        x, y = 20.0 * (s % side), 10.0 * (s // side)
        if s % 6 == 0:
            pieces.append(("P", [(x, y, 0.0), (x + 10, y, 1.0), (x + 10, y + 4, 0.0), (x, y + 4, 1.0)]))
        else:
            if s % 5 == 0:
                pieces.append(("L", (x, y), (x + 6, y)))
                pieces.append(("L", (x + 4, y), (x + 10, y)))
            else:
                pieces.append(("L", (x, y), (x + 10, y)))
            pieces.append(("L", (x + 10, y + 4), (x, y + 4)))
            if s % 11 == 0:
                pieces.append(("L", (x + 3, y + 4), (x + 5, y + 4)))
            pieces.append(("A", (x + 10, y + 2), -90.0, 90.0))
            if s % 7 == 0:
                pieces.append(("A", (x, y + 2), 90.0, 200.0))
                pieces.append(("A", (x, y + 2), 180.0, 270.0))
            else:
                pieces.append(("A", (x, y + 2), 90.0, 270.0))
        if s % 9 == 0:
            for _ in range(2 if s % 18 == 0 else 1):
                pieces.append(("C", (x + 5, y + 2), 1.0))
    rnd.shuffle(pieces)
    w = []
    put = lambda code, value: w.append(f"{code}\n{value}\n")
    put(0, "SECTION"); put(2, "TABLES")
    put(0, "TABLE"); put(2, "LAYER"); put(70, 1)
    put(0, "LAYER"); put(2, "PART"); put(70, 0); put(62, 7); put(6, "Continuous")
    put(0, "ENDTAB"); put(0, "ENDSEC")
    put(0, "SECTION"); put(2, "ENTITIES")
    for p in pieces:
        if p[0] == "L":
            a, b = (p[1], p[2]) if rnd.random() < 0.5 else (p[2], p[1])
            put(0, "LINE"); put(8, "PART")
            put(10, a[0]); put(20, a[1]); put(30, 0.0); put(11, b[0]); put(21, b[1]); put(31, 0.0)
        elif p[0] == "A":
            (cx, cy), s, e = p[1], p[2], p[3]
            put(0, "ARC"); put(8, "PART")
            put(10, cx); put(20, cy); put(30, 0.0); put(40, 2.0); put(50, s % 360); put(51, e % 360)
        elif p[0] == "C":
            (cx, cy), r = p[1], p[2]
            put(0, "CIRCLE"); put(8, "PART"); put(10, cx); put(20, cy); put(30, 0.0); put(40, r)
        else:
            put(0, "LWPOLYLINE"); put(8, "PART"); put(90, len(p[1])); put(70, 1)
            for vx, vy, vb in p[1]:
                put(10, vx); put(20, vy)
                if vb:
                    put(42, vb)
    put(0, "ENDSEC")
    put(0, "EOF")
    with open(out, "w", newline="\n") as f:
        f.write("".join(w))


main()
