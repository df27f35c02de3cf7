#!/usr/bin/env python3
"""Writes a wire-cut NC program of N blocks for the back-plot benchmark.

gennc.py N OUT.nc

Square contours with one rounded corner, each cut as a pass: a rapid to
the start, G92 at the start, an approach, G41, the contour of lines and an
arc, G40 with the retreat; the next contour lies 20 units further on. The
last block is M02. In 2D mode every block but G92 and G41 (and M02) draws
one entity: 8 of every 10.
"""
import sys

CONTOUR = [
    "G00 X{x0:.3f} Y{y0:.3f}",
    "G92 X{x0:.3f} Y{y0:.3f}",
    "G01 X{x1:.3f} Y{y0:.3f}",
    "G41",
    "G01 X{x1:.3f} Y{y2:.3f}",
    "G02 X{x3:.3f} Y{y4:.3f} I2.000 J0.000",
    "G01 X{x5:.3f} Y{y4:.3f}",
    "G01 X{x5:.3f} Y{y0:.3f}",
    "G01 X{x1:.3f} Y{y0:.3f}",
    "G40 G01 X{x0:.3f} Y{y0:.3f}",
]


def main():
    n, out = int(sys.argv[1]), sys.argv[2]
    lines = []
    k = 0
    while len(lines) < n - 1:
        x, y = 20.0 * (k % 100), 20.0 * (k // 100)
        v = dict(x0=x - 2.0, x1=x, y0=y, y2=y + 8.0, x3=x + 2.0, y4=y + 10.0, x5=x + 10.0)
        for t in CONTOUR:
            lines.append(t.format(**v))
        k += 1
    lines = lines[: n - 1] + ["M02"]
    with open(out, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
