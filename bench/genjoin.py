#!/usr/bin/env python3
"""Writes the join benchmark's drawing and its end points.
genjoin.py CONTOURS OUT.dxf OUT.txt
Each contour is a slot 40 long and 10 wide on a grid: its two straight
sides each cut into 25 LINEs and its two half circles each into 25 ARCs,
100 pieces a contour. The pieces of all contours are shuffled and every
line drawn in a random direction. OUT.txt holds one piece a line, its two
end points "x1 y1 x2 y2", in the drawing's order, for the plain hash join.
"""
import math
import random
import sys


def main():
    contours, out_dxf, out_txt = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    rnd = random.Random(28)
    pieces = []
    side = max(1, int(math.ceil(math.sqrt(contours))))
    for c in range(contours):
        x0, y0 = 60.0 * (c % side), 20.0 * (c // side)
        for k in range(25):
            a, b = x0 + 40.0 * k / 25, x0 + 40.0 * (k + 1) / 25
            pieces.append(("L", (a, y0), (b, y0)))
            pieces.append(("L", (a, y0 + 10), (b, y0 + 10)))
        for k in range(25):
            # Right end: -90..90 degrees; left end: 90..270, in 25 steps each.
            s, e = -90 + 180.0 * k / 25, -90 + 180.0 * (k + 1) / 25
            pieces.append(("A", (x0 + 40, y0 + 5), s, e))
            pieces.append(("A", (x0, y0 + 5), s + 180, e + 180))
    rnd.shuffle(pieces)
    w = []
    put = lambda code, value: w.append(f"{code}\n{value}\n")
    ends = []
    put(0, "SECTION"); put(2, "ENTITIES")
    for p in pieces:
        if p[0] == "L":
            a, b = (p[1], p[2]) if rnd.random() < 0.5 else (p[2], p[1])
            put(0, "LINE"); put(100, "AcDbEntity"); put(8, "0"); put(100, "AcDbLine")
            put(10, a[0]); put(20, a[1]); put(30, 0.0); put(11, b[0]); put(21, b[1]); put(31, 0.0)
        else:
            (cx, cy), s, e = p[1], p[2], p[3]
            put(0, "ARC"); put(100, "AcDbEntity"); put(8, "0"); put(100, "AcDbCircle")
            put(10, cx); put(20, cy); put(30, 0.0); put(40, 5.0); put(100, "AcDbArc")
            put(50, s % 360); put(51, e % 360)
            a = (cx + 5 * math.cos(math.radians(s)), cy + 5 * math.sin(math.radians(s)))
            b = (cx + 5 * math.cos(math.radians(e)), cy + 5 * math.sin(math.radians(e)))
        ends.append(f"{a[0]!r} {a[1]!r} {b[0]!r} {b[1]!r}\n")
    put(0, "ENDSEC")
    put(0, "EOF")
    with open(out_dxf, "w", newline="\n") as f:
        f.write("".join(w))
    with open(out_txt, "w", newline="\n") as f:
        f.write("".join(ends))


main()
