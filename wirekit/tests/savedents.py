"""Lists the model-space entities of a DXF file as the contour tests read
them, one line each, through ezdxf (a reader independent of ours):
  LWPOLYLINE handle layer closed n x y bulge ...
  LINE handle layer x1 y1 x2 y2
  ARC handle layer cx cy r start end      (angles in degrees)
  CIRCLE handle layer cx cy r
  other types: TYPE handle layer
Xdata of the application named by a second argument follows as
  XDATA handle code value ...
"""
import sys

import ezdxf


def main():
    doc = ezdxf.readfile(sys.argv[1])
    app = sys.argv[2] if len(sys.argv) > 2 else None
    for e in doc.modelspace():
        t = e.dxftype()
        head = [t, e.dxf.handle, e.dxf.layer]
        if t == "LWPOLYLINE":
            pts = e.get_points("xyb")
            head += ["1" if e.closed else "0", str(len(pts))]
            for x, y, b in pts:
                head += [repr(x), repr(y), repr(b)]
        elif t == "LINE":
            head += [repr(v) for v in (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)]
        elif t == "ARC":
            head += [repr(v) for v in (e.dxf.center.x, e.dxf.center.y, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle)]
        elif t == "CIRCLE":
            head += [repr(v) for v in (e.dxf.center.x, e.dxf.center.y, e.dxf.radius)]
        print(" ".join(head))
        if app and e.has_xdata(app):
            items = ["XDATA", e.dxf.handle]
            for code, value in e.get_xdata(app):
                items += [str(code), str(value)]
            print(" ".join(items))


main()
