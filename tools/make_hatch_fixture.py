#!/usr/bin/python3
"""Builds a drawing of hatches with ezdxf (R2000), or describes the hatches
of a drawing, for the tests of the HATCH class.

Usage: /usr/bin/python3 tools/make_hatch_fixture.py make OUT.dxf
       /usr/bin/python3 tools/make_hatch_fixture.py describe FILE.dxf

make writes, in model space:
  HATCH  solid, colour 1, one polyline path (0,0) (10,0) bulge 1 (10,10)
         (0,10), closed: a half circle of radius 5 bulges right of x 10
  HATCH  pattern ANSI31 scale 0.5 angle 15, one edge path: line (20,0)-(30,0),
         arc centre (30,5) r 5 from 270 to 90 counter-clockwise, line
         (30,10)-(20,10), line (20,10)-(20,0); a seed point (25,5)
  HATCH  pattern ANSI31, one edge path: a clockwise arc centre (50,0) r 5
         from 180 to 0 (through (50,5)), a line (55,0)-(45,0); and a second
         edge path of an ellipse edge and a spline edge
  HATCH  solid, normal (0,0,-1), elevation 2, polyline path (0,0) (4,0)
         (4,4) in its own coordinates
describe prints one line per HATCH: pattern, solid flag, elevation,
normal, and per path its kind and its vertices or edges, numbers rounded.
"""
import sys

import ezdxf


def make(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    h = msp.add_hatch(color=1)
    h.paths.add_polyline_path([(0, 0, 0), (10, 0, 1), (10, 10, 0), (0, 10, 0)], is_closed=True)

    h = msp.add_hatch(color=2)
    h.set_pattern_fill("ANSI31", scale=0.5, angle=15)
    ep = h.paths.add_edge_path()
    ep.add_line((20, 0), (30, 0))
    ep.add_arc((30, 5), radius=5, start_angle=270, end_angle=90, ccw=True)
    ep.add_line((30, 10), (20, 10))
    ep.add_line((20, 10), (20, 0))
    h.set_seed_points([(25, 5)])

    h = msp.add_hatch(color=3)
    h.set_pattern_fill("ANSI31", scale=1.0)
    ep = h.paths.add_edge_path()
    ep.add_arc((50, 0), radius=5, start_angle=0, end_angle=180, ccw=False)
    ep.add_line((55, 0), (45, 0))
    ep = h.paths.add_edge_path()
    ep.add_ellipse((70, 0), major_axis=(5, 0), ratio=0.5, start_angle=0, end_angle=360)
    ep.add_spline(control_points=[(60, 10), (65, 15), (70, 10), (75, 15)], degree=3)

    h = msp.add_hatch(color=4, dxfattribs={"extrusion": (0, 0, -1), "elevation": (0, 0, 2)})
    h.paths.add_polyline_path([(0, 0), (4, 0), (4, 4)], is_closed=True)
    doc.saveas(path)


def r(v):
    return round(float(v), 6) + 0.0


def describe(path):
    doc = ezdxf.readfile(path)
    for h in doc.modelspace().query("HATCH"):
        parts = [h.dxf.pattern_name, str(h.dxf.solid_fill), str(r(h.dxf.elevation.z)),
                 str(tuple(r(c) for c in h.dxf.extrusion)), str(len(h.seeds))]
        for p in h.paths:
            if type(p).__name__ == "PolylinePath":
                parts.append("poly " + " ".join(f"({r(x)},{r(y)},{r(b)})" for x, y, b in p.vertices))
            else:
                edges = []
                for e in p.edges:
                    name = type(e).__name__
                    if name == "LineEdge":
                        edges.append(f"line ({r(e.start[0])},{r(e.start[1])})-({r(e.end[0])},{r(e.end[1])})")
                    elif name == "ArcEdge":
                        edges.append(f"arc ({r(e.center[0])},{r(e.center[1])}) {r(e.radius)} "
                                     f"{r(e.start_angle)} {r(e.end_angle)} {e.ccw}")
                    else:
                        edges.append(name)
                parts.append("edges " + "; ".join(edges))
        if h.pattern:
            parts.append(f"pattern lines {len(h.pattern.lines)}")
        print(" | ".join(parts))


if __name__ == "__main__":
    {"make": make, "describe": describe}[sys.argv[1]](sys.argv[2])
