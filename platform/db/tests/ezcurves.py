"""Writes a drawing of splines and ellipses with ezdxf (an independent
writer) and prints, for every spline it can evaluate, points along it as
ezdxf computes them, so that tests compare the platform's curves with it.

  ezcurves.py OUT.dxf SPEC ...
SPEC:
  ctrl:DEGREE:x,y;x,y;...          a clamped B-spline by its control points
  rat:DEGREE:w,w,...:x,y;x,y;...   a rational one with weights
  fit:x,y;x,y;...[:tx,ty:ux,uy]    a spline by its fit points (end tangents)
  ellipse:cx,cy,mx,my,ratio,start,end[,nz]   an ellipse (parameters; nz -1
                                   puts its normal down)
Printed: "SPLINE handle", then "AT t x y z" lines (eleven parameters over
the domain) and "LENGTH l" for B-splines.
"""
import sys

import ezdxf


def points(text):
    return [tuple(float(v) for v in p.split(",")) for p in text.split(";")]


def main():
    doc = ezdxf.new()
    msp = doc.modelspace()
    for spec in sys.argv[2:]:
        kind, _, rest = spec.partition(":")
        if kind == "ellipse":
            v = [float(x) for x in rest.split(",")]
            e = msp.add_ellipse((v[0], v[1]), major_axis=(v[2], v[3]), ratio=v[4], start_param=v[5], end_param=v[6])
            if len(v) > 7:
                e.dxf.extrusion = (0, 0, v[7])
            print("ELLIPSE", e.dxf.handle)
            continue
        if kind == "fit":
            parts = rest.split(":")
            s = msp.add_spline(fit_points=points(parts[0]))
            if len(parts) > 2:
                s.dxf.start_tangent = points(parts[1])[0] + (0.0,)
                s.dxf.end_tangent = points(parts[2])[0] + (0.0,)
            print("SPLINE", s.dxf.handle)
            continue
        if kind == "ctrl":
            degree, pts = rest.split(":")
            s = msp.add_open_spline(points(pts), degree=int(degree))
        else:
            degree, weights, pts = rest.split(":")
            s = msp.add_rational_spline(points(pts), [float(w) for w in weights.split(",")], degree=int(degree))
        print("SPLINE", s.dxf.handle)
        tool = s.construction_tool()
        for k in range(11):
            t = tool.max_t * k / 10
            p = tool.point(t)
            print("AT %r %r %r %r" % (t, p.x, p.y, p.z))
        pts = list(tool.flattening(1e-7, segments=64))
        print("LENGTH %r" % sum(a.distance(b) for a, b in zip(pts, pts[1:])))
    doc.saveas(sys.argv[1])


main()
