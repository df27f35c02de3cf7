#!/usr/bin/python3
"""Writes examples/startpaths.dxf: the drawing examples/startpaths.lsp works on.

On layer PART (the contours qev_pstr re-corners):
- a plate 40 x 25 of lines with corners rounded to radius 1 and a narrow
  spike (about 7 degrees) standing on its top side;
- a wire path round an opening 20 x 15 with a start hole (WIROIL xdata),
  entering in the middle of its bottom side;
- a wire path round a square 15 x 15 without a start hole, entering at a
  corner;
- a sharp rectangle 30 x 20 with a "-sangle" marker block at one corner.
On layer FOUR: a rectangle 30 x 20 for the four-line paths of qev_4line.
Layer WIR takes the paths.

Run with the system Python, which has ezdxf:
    /usr/bin/python3 examples/make_startpaths.py
"""

import math
import pathlib

import ezdxf

QUARTER = math.tan(math.pi / 8)


def rounded_rect(x, y, w, h, r):
    """A counter-clockwise rectangle with corner arcs of radius r, as
    (x, y, bulge) vertices."""
    return [
        (x + r, y, 0), (x + w - r, y, QUARTER), (x + w, y + r, 0), (x + w, y + h - r, QUARTER),
        (x + w - r, y + h, 0), (x + r, y + h, QUARTER), (x, y + h - r, 0), (x, y + r, QUARTER),
    ]


def main():
    doc = ezdxf.new("R2000", setup=False)
    for name, color in (("PART", 7), ("FOUR", 3), ("WIR", 30)):
        doc.layers.add(name, color=color)
    for app in ("WIRDIR", "WIROIL"):
        doc.appids.add(app)
    block = doc.blocks.new("-sangle")
    block.add_line((-0.5, 0), (0.5, 0))
    msp = doc.modelspace()

    # The plate with a spike between (24, 25) and (21.5, 25) rising to (22.75, 45).
    plate = rounded_rect(0, 0, 40, 25, 1)
    top = [(24, 25, 0), (22.75, 45, 0), (21.5, 25, 0)]
    plate = plate[:5] + top + plate[5:]
    msp.add_lwpolyline(plate, format="xyb", close=True, dxfattribs={"layer": "PART"})

    # A wire path with a start hole: start (70, 7.5), entry (70, 0).
    hole = msp.add_lwpolyline([(70, 7.5), (70, 0), (80, 0), (80, 15), (60, 15), (60, 0), (70, 0)],
                              dxfattribs={"layer": "PART"})
    hole.set_xdata("WIRDIR", [(1002, "{"), (1000, "1"), (1042, 0.0), (1000, "0"), (1002, "}")])
    hole.set_xdata("WIROIL", [(1002, "{"), (1003, "1"), (1040, 0.4), (1042, 0.0), (1002, "}")])

    # A wire path without one: start (95, 5), entry at the corner (90, 0).
    plain = msp.add_lwpolyline([(95, 5), (90, 0), (105, 0), (105, 15), (90, 15), (90, 0)],
                               dxfattribs={"layer": "PART"})
    plain.set_xdata("WIRDIR", [(1002, "{"), (1000, "1"), (1042, 0.0), (1000, "0"), (1002, "}")])

    # A sharp rectangle whose corner (30, 40) carries the marker.
    msp.add_lwpolyline([(0, 40), (30, 40), (30, 60), (0, 60)], close=True, dxfattribs={"layer": "PART"})
    msp.add_blockref("-sangle", (30, 40), dxfattribs={"layer": "PART"})

    msp.add_lwpolyline([(50, 40), (80, 40), (80, 60), (50, 60)], close=True, dxfattribs={"layer": "FOUR"})

    out = pathlib.Path(__file__).resolve().parent / "startpaths.dxf"
    doc.saveas(out)


if __name__ == "__main__":
    main()
