"""How far a converted polyline lies from its source curve, measured with
ezdxf (an independent reader and evaluator):
  curvedev.py FILE CURVE_HANDLE POLYLINE_HANDLE
prints "ON d" (the largest distance of a polyline vertex from the curve)
and "WITHIN d" (the largest distance of a point of the curve from the
polyline's chords)."""
import sys

import ezdxf
from ezdxf.math import Vec2


def seg_dist(p, a, b):
    ab = b - a
    t = 0.0 if ab.magnitude == 0 else max(0.0, min(1.0, (p - a).dot(ab) / ab.dot(ab)))
    return (a + ab * t - p).magnitude


def main():
    doc = ezdxf.readfile(sys.argv[1])
    curve = doc.entitydb[sys.argv[2]]
    pl = doc.entitydb[sys.argv[3]]
    if curve.dxftype() == "SPLINE":
        pts = [Vec2(p) for p in curve.construction_tool().flattening(1e-6, segments=64)]
    else:
        pts = [Vec2(p) for p in curve.construction_tool().vertices(
            [curve.dxf.start_param + (curve.dxf.end_param - curve.dxf.start_param) * k / 20000 for k in range(20001)])]
    verts = [Vec2(x, y) for x, y, *_ in pl.get_points("xy")]
    # Both run along the curve in one direction: each search goes on from
    # where the last one ended, over a window.
    def walk(points, chain, window=400):
        worst, at = 0.0, 0
        for p in points:
            best, best_at = float("inf"), at
            for i in range(at, min(len(chain) - 1, at + window)):
                d = seg_dist(p, chain[i], chain[i + 1])
                if d < best:
                    best, best_at = d, i
            worst, at = max(worst, best), best_at
        return worst
    on = walk(verts, pts, 60)
    within = walk(pts, verts, 20)
    print("ON %r" % on)
    print("WITHIN %r" % within)


main()
