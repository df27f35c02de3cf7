#!/usr/bin/env python3
"""A drawing of one closed wavy contour for the offset benchmark.

genwavy.py SEGMENTS OUT.dxf

A band 10 high whose top edge is a row of teeth, four segments each: a
rising flank, a half-circle cap of radius 0.5, a falling flank and a
half-circle valley of radius 0.5; the contour runs counter-clockwise. An
inward offset of 0.6 collapses every cap and makes the flanks' offsets
cross at every tooth. The file holds only the entity; the host completes
the drawing when it opens it.
"""
import sys


def main():
    segments, out = int(sys.argv[1]), sys.argv[2]
    teeth = max(1, (segments - 3) // 4)
    length = 4.0 * teeth
    verts = [(0.0, -10.0, 0.0), (length, -10.0, 0.0)]
    # Right side up, then the teeth from right to left.
    for k in range(teeth):
        x = length - 4.0 * k
        verts.append((x, 0.0, 0.0))           # rising flank (leftward)
        verts.append((x - 1.0, 3.0, 1.0))     # cap, bulging up
        verts.append((x - 2.0, 3.0, 0.0))     # falling flank
        verts.append((x - 3.0, 0.0, -1.0))    # valley, bulging down
    # The last valley ends at (0, 0); the left side runs down to the start.
    verts.append((0.0, 0.0, 0.0))
    lines = ["0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "100", "AcDbEntity", "8", "0",
             "100", "AcDbPolyline",
             "90", str(len(verts)), "70", "1"]
    for x, y, b in verts:
        lines += ["10", repr(x), "20", repr(y)]
        if b:
            lines += ["42", repr(b)]
    lines += ["0", "ENDSEC", "0", "EOF"]
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{len(verts)} segments", file=sys.stderr)


if __name__ == "__main__":
    main()
