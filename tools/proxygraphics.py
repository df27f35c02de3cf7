#!/usr/bin/python3
"""Prints what ezdxf's proxy-graphics reader finds in a drawing's entities.

Usage: /usr/bin/python3 tools/proxygraphics.py FILE.dxf TYPE

One line per entity of record type TYPE in model space, in order:
"TYPE HANDLE: SHAPE; SHAPE; ..." with the shapes ezdxf makes of the
entity's proxy graphics (92/310 groups), or "TYPE HANDLE: none" for an
entity without them. A shape is its type, colour and geometry, numbers
rounded to 4 decimals (" lw=N" after the colour for a lineweight other
than ByLayer):
  POLYLINE c=COLOUR (X,Y) (X,Y) ...      (closed: "closed" after the colour)
  CIRCLE c=COLOUR (X,Y) r=R
  ARC c=COLOUR (X,Y) r=R START..END      (degrees)
  HATCH c=COLOUR (X,Y) ...               (a filled polygon)
  TEXT c=COLOUR (X,Y) h=H "TEXT"
  POINT c=COLOUR (X,Y)
Exits 1 when ezdxf cannot read an entity's graphics.
"""
import sys

import ezdxf
from ezdxf.proxygraphic import ProxyGraphic, ProxyGraphicError


def num(v):
    r = round(float(v), 4)
    return "%g" % (0.0 if r == 0 else r)


def xy(p):
    return "(%s,%s)" % (num(p[0]), num(p[1]))


def shape(e):
    t = e.dxftype()
    head = "%s c=%d" % (t, e.dxf.get("color", 256))
    if e.dxf.get("lineweight", -1) != -1:
        head += " lw=%d" % e.dxf.lineweight
    if t == "POLYLINE":
        closed = " closed" if e.is_closed else ""
        return head + closed + " " + " ".join(xy(v.dxf.location) for v in e.vertices)
    if t == "CIRCLE":
        return "%s %s r=%s" % (head, xy(e.dxf.center), num(e.dxf.radius))
    if t == "ARC":
        return "%s %s r=%s %s..%s" % (head, xy(e.dxf.center), num(e.dxf.radius), num(e.dxf.start_angle % 360),
                                      num(e.dxf.end_angle % 360))
    if t == "HATCH":
        return head + " " + " ".join(xy(v) for path in e.paths for v in path.vertices)
    if t == "TEXT":
        return '%s %s h=%s "%s"' % (head, xy(e.dxf.insert), num(e.dxf.height), e.dxf.text)
    if t == "POINT":
        return "%s %s" % (head, xy(e.dxf.location))
    return t


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    sys.stdout.reconfigure(encoding="utf-8")
    doc = ezdxf.readfile(argv[1])
    status = 0
    for e in doc.modelspace():
        if e.dxftype() != argv[2]:
            continue
        data = getattr(e, "proxy_graphic", None)
        if not data:
            print("%s %s: none" % (e.dxftype(), e.dxf.handle))
            continue
        try:
            shapes = [shape(v) for v in ProxyGraphic(data, doc).virtual_entities()]
        except ProxyGraphicError as err:
            shapes = ["unreadable (%s)" % err]
            status = 1
        print("%s %s: %s" % (e.dxftype(), e.dxf.handle, "; ".join(shapes)))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
