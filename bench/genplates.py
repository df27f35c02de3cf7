#!/usr/bin/env python3
"""Writes a die plate of N contours for the automatic wire-path benchmark.

genplates.py N OUT.dxf

The contours stand on a grid 40 apart, in turn: a plate of lines with one
convex arc (a 20 x 12 rectangle whose right side bulges), an L-shaped
plate with a concave arc, and a circle of diameter 12. Every third
contour (by another turn, so every kind gets some) has a start position
drawn inside it: a point, or a start-hole circle of diameter 1.5 (too
small to be a contour itself). As gendxf.py, the file holds only what a
drawing must; the benchmark saves it once through dorvane.
"""
import math
import sys


def main():
    n, out = int(sys.argv[1]), sys.argv[2]
    w = []
    put = lambda code, value: w.append(f"{code}\n{value}\n")
    put(0, "SECTION"); put(2, "TABLES")
    put(0, "TABLE"); put(2, "LTYPE"); put(100, "AcDbSymbolTable"); put(70, 1)
    put(0, "LTYPE"); put(100, "AcDbSymbolTableRecord"); put(100, "AcDbLinetypeTableRecord"); put(2, "Continuous"); put(70, 0); put(3, "Solid line"); put(72, 65); put(73, 0); put(40, 0.0)
    put(0, "ENDTAB")
    put(0, "TABLE"); put(2, "LAYER"); put(100, "AcDbSymbolTable"); put(70, 2)
    for name in ("0", "WIR"):
        put(0, "LAYER"); put(100, "AcDbSymbolTableRecord"); put(100, "AcDbLayerTableRecord"); put(2, name); put(70, 0); put(62, 7); put(6, "Continuous")
    put(0, "ENDTAB")
    put(0, "ENDSEC")
    put(0, "SECTION"); put(2, "ENTITIES")
    side = max(1, int(math.ceil(math.sqrt(n))))

    def pline(verts):
        put(0, "LWPOLYLINE"); put(100, "AcDbEntity"); put(8, "0")
        put(100, "AcDbPolyline"); put(90, len(verts)); put(70, 1)
        for x, y, b in verts:
            put(10, x); put(20, y); put(42, b)

    for i in range(n):
        x, y = (i % side) * 40.0, (i // side) * 40.0
        kind = i % 3
        if kind == 0:
            pline([(x, y, 0.0), (x + 20, y, 0.3), (x + 20, y + 12, 0.0), (x, y + 12, 0.0)])
            inside = (x + 6, y + 6)
        elif kind == 1:
            pline([(x, y, 0.0), (x + 24, y, 0.0), (x + 24, y + 10, 0.0), (x + 16, y + 10, -0.4),
                   (x + 10, y + 16, 0.0), (x + 10, y + 24, 0.0), (x, y + 24, 0.0)])
            inside = (x + 5, y + 5)
        else:
            put(0, "CIRCLE"); put(100, "AcDbEntity"); put(8, "0"); put(100, "AcDbCircle")
            put(10, x + 10); put(20, y + 10); put(30, 0.0); put(40, 6.0)
            inside = (x + 11, y + 9)
        if (i // 3) % 3 == kind % 3:
            if (i // 9) % 2 == 0:
                put(0, "POINT"); put(100, "AcDbEntity"); put(8, "0"); put(100, "AcDbPoint")
                put(10, inside[0]); put(20, inside[1]); put(30, 0.0)
            else:
                put(0, "CIRCLE"); put(100, "AcDbEntity"); put(8, "0"); put(100, "AcDbCircle")
                put(10, inside[0]); put(20, inside[1]); put(30, 0.0); put(40, 0.75)
    put(0, "ENDSEC")
    put(0, "EOF")
    with open(out, "w", newline="\n") as f:
        f.write("".join(w))


if __name__ == "__main__":
    main()
