#!/usr/bin/python3
"""Builds a drawing with ezdxf (R2000), for the tests of the DXF reader.

Usage: /usr/bin/python3 tools/make_ezdxf_fixture.py OUT.dxf

The drawing holds, in model space (in this order):
  LINE        (0,0,0)-(100,0,0) on "Contour", xdata under DORVANE_A and
              DORVANE_B
  ARC         centre (50,50,0), radius 25, 30 to 150 degrees, on "Contour",
              colour 2
  CIRCLE      centre (20,20,0), radius 5, on "Holes", linetype scale 2
  LWPOLYLINE  closed, (0,0) widths 0.5/1 bulge 0.5, (10,0) bulge -1,
              (10,10), on "Contour"
  LWPOLYLINE  open, constant width 0.25, (0,20) (5,25) (10,20), on "0"
  TEXT        "Hello DXF" at (5,5,0), height 2.5, 30 degrees, on "Text"
  TEXT        "Maß Ø20 – 中" at (5,15,0), height 3, on "Text"
  MTEXT       "Line one\\PLine two" plus 300 "x", at (0,40,0), height 3.5,
              width 40, attachment 5, on "Text"
  INSERT      "BOLT" at (30,30,0), scale 2, 45 degrees, on "Holes"
  INSERT      "PAIR" at (60,60,0)
  ELLIPSE     (a type the reader keeps as it came) centre (70,10,0), major
              axis (10,0,0), ratio 0.5
  INSERT      "TAG" at (80,80,0) with an attribute NAME = "P-01"
and in paper space one LINE (0,0,0)-(10,10,0). Block BOLT: CIRCLE r 1 and
LINE (-1,0)-(1,0); block PAIR: two INSERTs of BOLT at (0,0) and (5,0);
block TAG: an attribute definition NAME. Layers: "Contour" colour 1
linetype DASHED, "Holes" colour 3 linetype CENTER, "Text" colour 5,
"Hidden" colour 8, off and frozen.
"""

import sys

import ezdxf


def build(path):
    doc = ezdxf.new("R2000", setup=["linetypes"])
    doc.layers.new("Contour", dxfattribs={"color": 1, "linetype": "DASHED"})
    doc.layers.new("Holes", dxfattribs={"color": 3, "linetype": "CENTER"})
    doc.layers.new("Text", dxfattribs={"color": 5})
    hidden = doc.layers.new("Hidden", dxfattribs={"color": 8})
    hidden.off()
    hidden.freeze()
    doc.appids.new("DORVANE_A")
    doc.appids.new("DORVANE_B")

    bolt = doc.blocks.new("BOLT")
    bolt.add_circle((0, 0), 1)
    bolt.add_line((-1, 0), (1, 0))
    pair = doc.blocks.new("PAIR")
    pair.add_blockref("BOLT", (0, 0))
    pair.add_blockref("BOLT", (5, 0))
    tag = doc.blocks.new("TAG")
    tag.add_attdef("NAME", (0, 0), dxfattribs={"height": 2.0})

    msp = doc.modelspace()
    line = msp.add_line((0, 0, 0), (100, 0, 0), dxfattribs={"layer": "Contour"})
    line.set_xdata("DORVANE_A", [(1000, "alpha"), (1040, 3.25), (1070, 7), (1010, (1, 2, 3))])
    line.set_xdata("DORVANE_B", [(1002, "{"), (1000, "x"), (1071, 123456), (1002, "}")])
    msp.add_arc((50, 50), 25, 30, 150, dxfattribs={"layer": "Contour", "color": 2})
    msp.add_circle((20, 20), 5, dxfattribs={"layer": "Holes", "ltscale": 2.0})
    pl = msp.add_lwpolyline([(0, 0, 0.5, 1.0, 0.5), (10, 0, 0, 0, -1), (10, 10, 0, 0, 0)], format="xyseb",
                            dxfattribs={"layer": "Contour"})
    pl.closed = True
    msp.add_lwpolyline([(0, 20), (5, 25), (10, 20)], dxfattribs={"const_width": 0.25})
    msp.add_text("Hello DXF", dxfattribs={"layer": "Text", "height": 2.5, "rotation": 30, "insert": (5, 5)})
    msp.add_text("Maß Ø20 – 中", dxfattribs={"layer": "Text", "height": 3, "insert": (5, 15)})
    msp.add_mtext("Line one\\PLine two" + "x" * 300,
                  dxfattribs={"layer": "Text", "char_height": 3.5, "width": 40, "attachment_point": 5,
                              "insert": (0, 40)})
    msp.add_blockref("BOLT", (30, 30), dxfattribs={"layer": "Holes", "xscale": 2, "yscale": 2, "zscale": 2,
                                                   "rotation": 45})
    msp.add_blockref("PAIR", (60, 60))
    msp.add_ellipse((70, 10), major_axis=(10, 0), ratio=0.5)
    ref = msp.add_blockref("TAG", (80, 80))
    ref.add_auto_attribs({"NAME": "P-01"})

    doc.layouts.get("Layout1").add_line((0, 0), (10, 10))
    doc.saveas(path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    build(sys.argv[1])
