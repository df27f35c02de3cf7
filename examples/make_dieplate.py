#!/usr/bin/python3
"""Writes examples/dieplate.dxf: the die plate of a small blanking die.

The plate (200 x 120, its corners chamfered at 45 degrees: three by 5, one
by 10) carries
- a punch contour: a closed lightweight polyline of lines and arcs (bulges)
  with a rounded notch,
- the die opening around it, 0.05 larger all round,
- an obround slot punch, a polyline with two half-circle arcs,
- round holes as circles: four dowel holes and four screw holes,
- a part contour drawn as a chain of loose lines and arcs, end to end,
and a layer WIR for the wire-EDM paths that examples/demo.lsp makes.

Run with the system Python, which has ezdxf:
    /usr/bin/python3 examples/make_dieplate.py
"""

import math
import pathlib

import ezdxf


def rounded_polygon(corners, grow=0.0):
    """A closed outline as lightweight-polyline vertices (x, y, bulge).

    corners: the corners of a counter-clockwise polygon as (x, y, radius); a
    corner with a radius is rounded with a tangent arc of that radius.
    grow: moves every edge outward by that distance, as a die opening around
    its punch: convex corners get radius + grow (a sharp one gets grow),
    concave corners radius - grow (a sharp one stays sharp).
    """
    n = len(corners)
    pts = [(x, y) for x, y, _ in corners]

    def unit(a, b):
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        return dx / length, dy / length

    def turn(u, v):
        return math.atan2(u[0] * v[1] - u[1] * v[0], u[0] * v[0] + u[1] * v[1])

    # The grown outline's corners: where the moved edges meet.
    grown = []
    for i in range(n):
        a, b, c = pts[i - 1], pts[i], pts[(i + 1) % n]
        u, v = unit(a, b), unit(b, c)
        nu, nv = (u[1], -u[0]), (v[1], -v[0])  # outward: right of travel
        p = (b[0] + grow * nu[0], b[1] + grow * nu[1])
        q = (b[0] + grow * nv[0], b[1] + grow * nv[1])
        denom = u[0] * v[1] - u[1] * v[0]
        s = 0.0 if abs(denom) < 1e-12 else ((q[0] - p[0]) * v[1] - (q[1] - p[1]) * v[0]) / denom
        grown.append((p[0] + s * u[0], p[1] + s * u[1]))

    out = []
    for i in range(n):
        a, b, c = grown[i - 1], grown[i], grown[(i + 1) % n]
        u, v = unit(a, b), unit(b, c)
        phi = turn(u, v)
        radius = corners[i][2] + (grow if phi > 0 else -grow if corners[i][2] > 0 else 0.0)
        if radius <= 0.0:
            out.append([b[0], b[1], 0.0])
            continue
        t = radius * math.tan(abs(phi) / 2.0)
        out.append([b[0] - u[0] * t, b[1] - u[1] * t, math.tan(phi / 4.0)])
        out.append([b[0] + v[0] * t, b[1] + v[1] * t, 0.0])

    # Where two arcs meet, their tangent points coincide: keep one vertex
    # carrying the bulge of the arc that starts there.
    merged = []
    for x, y, b in out:
        if merged and math.hypot(x - merged[-1][0], y - merged[-1][1]) < 1e-9:
            merged[-1][2] = b
        else:
            merged.append([x, y, b])
    if len(merged) > 1 and math.hypot(merged[0][0] - merged[-1][0], merged[0][1] - merged[-1][1]) < 1e-9:
        merged[0][2] = merged[0][2] or merged[-1][2]
        merged.pop()
    return [(round(x, 9), round(y, 9), round(b, 12)) for x, y, b in merged]


# The punch: a block with a rounded corner and a notch in its top edge.
PUNCH = [(40, 40, 4), (100, 40, 4), (100, 75, 8), (72, 75, 2), (72, 65, 3), (58, 65, 3), (58, 75, 2), (40, 75, 4)]
# An obround slot punch: a rectangle whose rounded ends are half circles.
SLOT = [(120, 80, 6), (150, 80, 6), (150, 92, 6), (120, 92, 6)]
# The plate outline, counter-clockwise from the bottom edge, with its four
# corners chamfered at 45 degrees (the top-right one by 10, the others by 5).
PLATE = [(5, 0, 0), (195, 0, 0), (200, 5, 0), (200, 110, 0), (190, 120, 0), (5, 120, 0), (0, 115, 0), (0, 5, 0)]
DIE_CLEARANCE = 0.05


def main():
    doc = ezdxf.new("R2000", setup=False)
    doc.header["$INSUNITS"] = 4  # millimetres
    for name, color in (("PLATE", 7), ("PUNCH", 1), ("DIE", 3), ("HOLES", 5), ("PART", 6), ("WIR", 30)):
        doc.layers.add(name, color=color)
    msp = doc.modelspace()

    msp.add_lwpolyline(PLATE, format="xyb", close=True, dxfattribs={"layer": "PLATE"})
    msp.add_lwpolyline(rounded_polygon(PUNCH), format="xyb", close=True, dxfattribs={"layer": "PUNCH"})
    msp.add_lwpolyline(rounded_polygon(PUNCH, DIE_CLEARANCE), format="xyb", close=True, dxfattribs={"layer": "DIE"})
    msp.add_lwpolyline(rounded_polygon(SLOT), format="xyb", close=True, dxfattribs={"layer": "PUNCH"})

    for x, y in ((15, 15), (185, 15), (15, 105), (185, 105)):
        msp.add_circle((x, y), 5.0, dxfattribs={"layer": "HOLES"})
    for x, y in ((30, 105), (170, 15), (170, 105), (30, 15)):
        msp.add_circle((x, y), 3.3, dxfattribs={"layer": "HOLES"})

    # A part contour of loose pieces: a 30 x 20 plate with two rounded
    # corners, starting at (120, 30) and running counter-clockwise.
    msp.add_line((120, 30), (150, 30), dxfattribs={"layer": "PART"})
    msp.add_arc((150, 35), 5, 270, 360, dxfattribs={"layer": "PART"})
    msp.add_line((155, 35), (155, 50), dxfattribs={"layer": "PART"})
    msp.add_arc((150, 50), 5, 0, 90, dxfattribs={"layer": "PART"})
    msp.add_line((150, 55), (120, 55), dxfattribs={"layer": "PART"})
    msp.add_line((120, 55), (120, 30), dxfattribs={"layer": "PART"})

    out = pathlib.Path(__file__).resolve().parent / "dieplate.dxf"
    doc.saveas(out)
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
