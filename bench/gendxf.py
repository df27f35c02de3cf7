#!/usr/bin/env python3
"""Writes a plain R2000 drawing of N model-space entities for the benchmarks.

gendxf.py N OUT.dxf [--contours] [--layers N] [--blocks N]

Default: a mix of lines, circles, arcs and closed lightweight polylines with
bulges, a quarter of the polylines carrying xdata, on four layers, with
coordinates of full double precision. --contours: N separate square
contours (closed polylines 10 x 10 on a 20 grid), for picking; with
--arcs each contour is of lines and arcs instead (two corners rounded with
radius 1 and the top side an arc bulging out). --layers and
--blocks add that many layers or block definitions (one line each) and no
entities. The file holds only what a drawing must: dorvane fills in the
rest when it opens it, and the benchmarks save it once to get a complete
file.
"""
import math
import random
import sys


def main():
    args = sys.argv[1:]
    contours = "--contours" in args
    arcs = "--arcs" in args
    layers = blocks = 0
    if "--layers" in args:
        layers = int(args[args.index("--layers") + 1])
    if "--blocks" in args:
        blocks = int(args[args.index("--blocks") + 1])
    pos = [a for i, a in enumerate(args) if not a.startswith("--") and (i == 0 or args[i - 1] not in ("--layers", "--blocks"))]
    n, out = int(pos[0]), pos[1]
    rnd = random.Random(11)
    w = []
    put = lambda code, value: w.append(f"{code}\n{value}\n")
    layer_names = ["0", "CONTOUR", "HOLES", "PARTS"] + [f"L{i:05d}" for i in range(layers)]
    put(0, "SECTION"); put(2, "TABLES")
    put(0, "TABLE"); put(2, "LTYPE"); put(100, "AcDbSymbolTable"); put(70, 1)
    put(0, "LTYPE"); put(100, "AcDbSymbolTableRecord"); put(100, "AcDbLinetypeTableRecord"); put(2, "Continuous"); put(70, 0); put(3, "Solid line"); put(72, 65); put(73, 0); put(40, 0.0)
    put(0, "ENDTAB")
    put(0, "TABLE"); put(2, "LAYER"); put(100, "AcDbSymbolTable"); put(70, len(layer_names))
    for i, name in enumerate(layer_names):
        put(0, "LAYER"); put(100, "AcDbSymbolTableRecord"); put(100, "AcDbLayerTableRecord"); put(2, name); put(70, 0); put(62, 1 + i % 7); put(6, "Continuous")
    put(0, "ENDTAB")
    put(0, "TABLE"); put(2, "BLOCK_RECORD"); put(100, "AcDbSymbolTable"); put(70, blocks)
    for i in range(blocks):
        put(0, "BLOCK_RECORD"); put(100, "AcDbSymbolTableRecord"); put(100, "AcDbBlockTableRecord"); put(2, f"B{i:05d}")
    put(0, "ENDTAB")
    put(0, "ENDSEC")
    put(0, "SECTION"); put(2, "BLOCKS")
    for i in range(blocks):
        put(0, "BLOCK"); put(100, "AcDbEntity"); put(8, "0"); put(100, "AcDbBlockBegin"); put(2, f"B{i:05d}"); put(70, 0)
        put(10, 0.0); put(20, 0.0); put(30, 0.0); put(3, f"B{i:05d}")
        put(0, "LINE"); put(100, "AcDbEntity"); put(8, "0"); put(100, "AcDbLine"); put(10, 0.0); put(20, 0.0); put(30, 0.0)
        put(11, float(i)); put(21, 1.0); put(31, 0.0)
        put(0, "ENDBLK"); put(100, "AcDbEntity"); put(8, "0"); put(100, "AcDbBlockEnd")
    put(0, "ENDSEC")
    put(0, "SECTION"); put(2, "ENTITIES")
    side = max(1, int(math.ceil(math.sqrt(n))))
    r = lambda: rnd.uniform(0.0, 1000.0)
    for i in range(n):
        if contours:
            x, y = (i % side) * 20.0, (i // side) * 20.0
            put(0, "LWPOLYLINE"); put(100, "AcDbEntity"); put(8, "CONTOUR")
            if arcs:
                q = math.tan(math.pi / 8)
                verts = ((x, y + 1, q), (x + 1, y, 0), (x + 9, y, q), (x + 10, y + 1, 0), (x + 10, y + 10, 0.2), (x, y + 10, 0))
            else:
                verts = ((x, y, 0), (x + 10, y, 0), (x + 10, y + 10, 0), (x, y + 10, 0))
            put(100, "AcDbPolyline"); put(90, len(verts)); put(70, 1)
            for vx, vy, vb in verts:
                put(10, vx); put(20, vy)
                if vb:
                    put(42, vb)
            continue
        kind = i % 4
        if kind == 0:
            put(0, "LINE"); put(100, "AcDbEntity"); put(8, "PARTS"); put(100, "AcDbLine")
            put(10, r()); put(20, r()); put(30, 0.0); put(11, r()); put(21, r()); put(31, 0.0)
        elif kind == 1:
            put(0, "CIRCLE"); put(100, "AcDbEntity"); put(8, "HOLES"); put(100, "AcDbCircle"); put(10, r()); put(20, r()); put(30, 0.0); put(40, rnd.uniform(0.5, 20))
        elif kind == 2:
            put(0, "ARC"); put(100, "AcDbEntity"); put(8, "PARTS"); put(100, "AcDbCircle"); put(10, r()); put(20, r()); put(30, 0.0); put(40, rnd.uniform(0.5, 20)); put(100, "AcDbArc")
            put(50, rnd.uniform(0, 360)); put(51, rnd.uniform(0, 360))
        else:
            cx, cy = r(), r()
            count = rnd.randint(3, 8)
            put(0, "LWPOLYLINE"); put(100, "AcDbEntity"); put(8, "CONTOUR")
            put(100, "AcDbPolyline"); put(90, count); put(70, 1)
            for k in range(count):
                a = 2 * math.pi * k / count
                put(10, cx + 10 * math.cos(a)); put(20, cy + 10 * math.sin(a))
                put(42, rnd.choice((0.0, 0.0, rnd.uniform(-1, 1))))
            if (i // 4) % 4 == 0:
                put(1001, "DVBENCH"); put(1000, f"part {i}"); put(1070, i % 1000); put(1040, rnd.uniform(0, 5))
    put(0, "ENDSEC")
    put(0, "EOF")
    with open(out, "w", newline="\n") as f:
        f.write("".join(w))


if __name__ == "__main__":
    main()
