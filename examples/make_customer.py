#!/usr/bin/python3
"""Writes examples/customer.dxf and examples/nc/customer.nc: a customer's
part as a die designer receives it, and the wire-cut program of its contour.

The plate (160 x 100) carries
- the part's outline, 80 x 50 with four corners rounded by 6, drawn as a
  customer's drawing often is: loose lines and arcs, the bottom edge and one
  corner arc drawn twice, the right edge as two overlapping lines, the left
  and top edges drawn against the run of the outline, and the left edge
  stopping 0.02 short of its corner arc;
- a start point (a POINT) inside the part, 5 above its bottom edge;
- two dowel holes, one of them drawn twice;
and a layer WIR for the wire paths that examples/customer.lsp makes.

The NC program cuts the part's outline clockwise from the start point, with
its lead-in straight down to the bottom edge: the same geometry, so the
back-plot lies on the wire path.

Run with the system Python, which has ezdxf:
    /usr/bin/python3 examples/make_customer.py
"""

import pathlib

import ezdxf

# The part's outline: lower left (X0, Y0), upper right (X1, Y1), corner radius R.
X0, Y0, X1, Y1, R = 40.0, 25.0, 120.0, 75.0, 6.0
START = (80.0, 30.0)
GAP = 0.02
PLATE = [(0, 0), (160, 0), (160, 100), (0, 100)]
DOWELS = ((15, 15), (145, 85))
DOWEL_RADIUS = 4.0


def part_pieces():
    """The outline as the customer drew it: (kind, data) in drawing order."""
    return [
        ("line", (X0 + R, Y0), (X1 - R, Y0)),
        ("line", (X0 + R, Y0), (X1 - R, Y0)),  # drawn twice
        ("arc", (X1 - R, Y0 + R), 270, 360),
        ("line", (X1, Y0 + R), (X1, 55.0)),  # the right edge in two
        ("line", (X1, 45.0), (X1, Y1 - R)),  # overlapping pieces
        ("arc", (X1 - R, Y1 - R), 0, 90),
        ("line", (X0 + R, Y1), (X1 - R, Y1)),  # against the run
        ("arc", (X0 + R, Y1 - R), 90, 180),
        ("arc", (X0 + R, Y1 - R), 90, 180),  # drawn twice
        ("line", (X0, Y1 - R), (X0, Y0 + R + GAP)),  # against the run, short
        ("arc", (X0 + R, Y0 + R), 180, 270),
    ]


def nc_program():
    """The part's outline cut clockwise from START, lead-in straight down."""
    def num(v):
        return f"{v:.3f}".rstrip("0")

    def xy(x, y):
        return f"X{num(x)} Y{num(y)}"

    def arc(x, y, i, j):
        return f"G02 {xy(x, y)} I{num(i)} J{num(j)}"

    sx, sy = START
    lines = [
        "(CUSTOMER PART 80 X 50, CORNERS R6, CUT INSIDE CLOCKWISE)",
        f"G92 {xy(sx, sy)}",
        "G41",
        f"G01 {xy(sx, Y0)}",
        f"G01 {xy(X0 + R, Y0)}",
        arc(X0, Y0 + R, 0, R),
        f"G01 {xy(X0, Y1 - R)}",
        arc(X0 + R, Y1, R, 0),
        f"G01 {xy(X1 - R, Y1)}",
        arc(X1, Y1 - R, 0, -R),
        f"G01 {xy(X1, Y0 + R)}",
        arc(X1 - R, Y0, -R, 0),
        f"G01 {xy(sx, Y0)}",
        "G40",
        f"G01 {xy(sx, sy)}",
        "M02",
    ]
    return "\n".join(lines) + "\n"


def main():
    doc = ezdxf.new("R2000", setup=False)
    doc.header["$INSUNITS"] = 4  # millimetres
    for name, color in (("PLATE", 7), ("PART", 6), ("HOLES", 5), ("WIR", 30), ("NC", 2)):
        doc.layers.add(name, color=color)
    msp = doc.modelspace()
    # The plots go to a picture: qev_plot keeps the device the page setup names.
    msp.dxf_layout.dxf.plot_configuration_file = "Dorvane PNG"

    msp.add_lwpolyline(PLATE, close=True, dxfattribs={"layer": "PLATE"})
    for kind, *data in part_pieces():
        if kind == "line":
            msp.add_line(*data, dxfattribs={"layer": "PART"})
        else:
            centre, start, end = data
            msp.add_arc(centre, R, start, end, dxfattribs={"layer": "PART"})
    msp.add_point(START, dxfattribs={"layer": "PART"})
    for centre in DOWELS + DOWELS[:1]:
        msp.add_circle(centre, DOWEL_RADIUS, dxfattribs={"layer": "HOLES"})

    here = pathlib.Path(__file__).resolve().parent
    doc.saveas(here / "customer.dxf")
    (here / "nc" / "customer.nc").write_text(nc_program())
    print(f"wrote {here / 'customer.dxf'} and {here / 'nc' / 'customer.nc'}")


if __name__ == "__main__":
    main()
