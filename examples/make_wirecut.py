#!/usr/bin/python3
"""Writes examples/wirecut.dxf: a small shop drawing the command reference's
examples run on.

- layer WIR: two wire paths as the wire-path tools leave them, open
  lightweight polylines whose vertex 0 is the start point and whose vertex 1
  equals the last vertex, each with its WIRDIR extended data: a 40 x 20
  die opening cut clockwise from a start point inside it, and a round hole
  of diameter 10 cut clockwise from its centre;
- layer TEXT: three wire texts "1", "2", "3" numbered 1 to 3 in their
  WIRTEXT extended data, a fourth "N" (numbered 0) still to be placed in
  that order, and a text "A1" in the style STANDARD;
- layer PART: three 10 x 10 punches marked as die parts (BUSH_MNO with the
  part number, and the part-type application DORVANE_PUNCH or
  DORVANE_DBUSH), a 20 x 15 plate and a pilot hole (a circle) 1 beside it;
- layer MARK: three references of the block MARKPT carrying AUTOMARK
  extended data, two of them at one point;
- layer OLD: a closed old-style 2D polyline (POLYLINE with VERTEX records);
- layer LOOSE: a 20 x 20 square drawn as loose lines, one of them twice,
  one reversed, the top edge as two overlapping pieces and a gap of 0.02
  at one corner, and a circle drawn twice;
- layer NEAR: a line 0.04 long, an open polyline whose ends lie 0.03 apart
  and a line 10 long;
- layer BLANK: a sheet-metal blank (a closed polyline with a bevelled
  corner) and its hole;
- layer DETAIL: an enlarged detail view, the punch at (10, 45) drawn four
  times its size at (200, 40), as examples/install/daz.cfg describes it
  (ORI_PT 10 45, EN_PT 200 40, EN_SCALE 4).

Run with the system Python, which has ezdxf:
    /usr/bin/python3 examples/make_wirecut.py
"""

import pathlib

import ezdxf


def rect(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def main():
    doc = ezdxf.new("R2000", setup=False)
    doc.header["$INSUNITS"] = 4  # millimetres
    for name, color in (("WIR", 30), ("TEXT", 2), ("PART", 6), ("MARK", 1), ("OLD", 4), ("LOOSE", 3),
                        ("NEAR", 5), ("BLANK", 7), ("DETAIL", 8)):
        doc.layers.add(name, color=color)
    for app in ("WIRDIR", "WIRTEXT", "BUSH_MNO", "DORVANE_PUNCH", "DORVANE_DBUSH", "AUTOMARK"):
        doc.appids.new(app)
    msp = doc.modelspace()

    # Wire paths: start point, entry point, the contour, back at the entry.
    opening = msp.add_lwpolyline([(20, 20), (10, 20), (10, 30), (50, 30), (50, 10), (10, 10), (10, 20)],
                                 dxfattribs={"layer": "WIR"})
    opening.set_xdata("WIRDIR", [(1002, "{"), (1000, "0"), (1042, 0.0), (1000, "0"), (1000, "NOCUTOPEN"),
                                 (1002, "}")])
    hole = msp.add_lwpolyline([(70, 20, 0), (75, 20, -1), (65, 20, -1), (75, 20, 0)], format="xyb",
                              dxfattribs={"layer": "WIR"})
    hole.set_xdata("WIRDIR", [(1002, "{"), (1000, "0"), (1042, 10.0), (1000, "0"), (1002, "}")])

    # Wire texts and their cutting order.
    for text, at, number in (("1", (10, 32), 1), ("2", (64, 27), 2), ("3", (30, 62), 3), ("N", (90, 32), 0)):
        t = msp.add_text(text, dxfattribs={"layer": "TEXT", "height": 2.5, "insert": at})
        t.set_xdata("WIRTEXT", [(1070, number)])
    msp.add_text("A1", dxfattribs={"layer": "TEXT", "height": 5, "insert": (10, 70)})

    # Die parts with their numbers and types, a plate and a hole beside it.
    for x, number, kind in ((10, "12", "DORVANE_PUNCH"), (30, "3", "DORVANE_DBUSH"), (50, "10", "DORVANE_PUNCH")):
        part = msp.add_lwpolyline(rect(x, 45, 10, 10), close=True, dxfattribs={"layer": "PART"})
        part.set_xdata("BUSH_MNO", [(1000, number)])
        part.set_xdata(kind, [(1000, kind[8:])])
    msp.add_lwpolyline(rect(70, 45, 20, 15), close=True, dxfattribs={"layer": "PART"})
    msp.add_circle((94, 52), 3, dxfattribs={"layer": "PART"})

    # Mark points: the block, and three references, two at one point.
    block = doc.blocks.new("MARKPT")
    block.add_circle((0, 0), 1)
    for at in ((30, 80), (30, 80), (45, 80)):
        ref = msp.add_blockref("MARKPT", at, dxfattribs={"layer": "MARK"})
        ref.set_xdata("AUTOMARK", [(1000, "P1"), (1000, "10"), (1040, 0.0), (1040, 0.0), (1000, ""), (1000, "")])

    # An old-style polyline.
    msp.add_polyline2d([(110, 10), (130, 10), (130, 25), (110, 25)], close=True, dxfattribs={"layer": "OLD"})

    # A square of loose lines: doubled, reversed, overlapping, with a gap.
    loose = {"layer": "LOOSE"}
    msp.add_line((110, 40), (130, 40), dxfattribs=loose)
    msp.add_line((110, 40), (130, 40), dxfattribs=loose)
    msp.add_line((130, 60), (130, 40), dxfattribs=loose)
    msp.add_line((130, 60), (118, 60), dxfattribs=loose)
    msp.add_line((122, 60), (110, 60), dxfattribs=loose)
    msp.add_line((110, 60), (110, 40.02), dxfattribs=loose)
    msp.add_circle((120, 50), 3, dxfattribs=loose)
    msp.add_circle((120, 50), 3, dxfattribs=loose)

    # Lines and polylines whose ends nearly meet, and one that is kept.
    msp.add_line((140, 40), (140.04, 40), dxfattribs={"layer": "NEAR"})
    msp.add_lwpolyline([(145, 40), (150, 40), (150, 45), (145.03, 40)], dxfattribs={"layer": "NEAR"})
    msp.add_line((140, 50), (150, 50), dxfattribs={"layer": "NEAR"})

    # A blank for the strip layout.
    msp.add_lwpolyline([(150, 0), (180, 0), (180, 12), (172, 20), (150, 20)], close=True,
                       dxfattribs={"layer": "BLANK"})
    msp.add_circle((160, 10), 3, dxfattribs={"layer": "BLANK"})

    # The detail view: the punch at (10, 45), enlarged four times at (200, 40).
    msp.add_lwpolyline(rect(200, 40, 40, 40), close=True, dxfattribs={"layer": "DETAIL"})

    out = pathlib.Path(__file__).resolve().parent / "wirecut.dxf"
    doc.saveas(out)
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
