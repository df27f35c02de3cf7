#!/usr/bin/python3
"""Writes examples/wk-tools.dxf: the drawing the command reference's
examples of Wirekit's drawing, layer, list and sheet-metal tools run on.

- CURVES: a spline and an ellipse (qev_spline);
- STEPS: a line and a closed rectangle (qev_spop);
- SAMPLED: a polyline of 41 short chords on a half circle (qev_key_linearc);
- PROFILE: one face of a sheet bent at 90 degrees, radius 2 (qev_key_unfold);
- UNBEND: both faces of that bend, 1 apart (qev_key_unbend);
- WTEXT: three wire paths carrying WIRTEXT, PELL1 and UDBOX
  (qev_key_sortwiretext);
- PUNCHES: four punch outlines of two sizes (qev_punch_no);
- BOUNDARY: a rectangle with a circle, a line and a text inside and a line
  crossing it (qev_sslbush);
- the layers MARK, MM, WIR, "-A1" with its companions "-A11", "-A1DIM" and
  "-A1DASH", "-B2" and "lout1" for the layer tools.
The page setup of the model layout names no plot device ("None"), so
qev_plot takes the host's first (PDF).

Run with the system Python, which has ezdxf:
    /usr/bin/python3 examples/make_wk_tools.py
"""

import math
import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000", setup=False)
    doc.header["$INSUNITS"] = 4  # millimetres
    layers = ("CURVES", "STEPS", "SAMPLED", "PROFILE", "UNBEND", "WTEXT", "PUNCHES", "BOUNDARY", "MARK", "MM",
              "WIR", "-A1", "-A11", "-A1DIM", "-A1DASH", "-B2", "lout1")
    for name in layers:
        doc.layers.add(name)
    for app in ("WIRTEXT", "PELL1", "UDBOX"):
        doc.appids.add(app)
    msp = doc.modelspace()
    msp.dxf_layout.dxf.plot_configuration_file = "None"

    msp.add_spline_control_frame([(0, 0), (10, 10), (20, 0), (30, 10)], dxfattribs={"layer": "CURVES"})
    msp.add_ellipse((50, 5), major_axis=(10, 0), ratio=0.5, dxfattribs={"layer": "CURVES"})

    msp.add_line((0, 30), (20, 30), dxfattribs={"layer": "STEPS"})
    msp.add_lwpolyline([(30, 25), (50, 25), (50, 40), (30, 40)], close=True, dxfattribs={"layer": "STEPS"})

    chords = [(70 + 10 * math.cos(math.pi * k / 40), 30 + 10 * math.sin(math.pi * k / 40)) for k in range(41)]
    msp.add_lwpolyline(chords, dxfattribs={"layer": "SAMPLED"})

    # A quarter bend (bulge tan(22.5 degrees)), counter-clockwise.
    quarter = math.tan(math.pi / 8)
    msp.add_lwpolyline([(100, 0, 0), (130, 0, quarter), (132, 2, 0), (132, 22, 0)], format="xyb",
                       dxfattribs={"layer": "PROFILE"})
    msp.add_lwpolyline([(150, 0, 0), (180, 0, quarter), (182, 2, 0), (182, 22, 0)], format="xyb",
                       dxfattribs={"layer": "UNBEND"})
    msp.add_lwpolyline([(150, -1, 0), (180, -1, quarter), (183, 2, 0), (183, 22, 0)], format="xyb",
                       dxfattribs={"layer": "UNBEND"})

    # PELL1: 41 items; the 2nd is the cut type, the 3rd the tolerance, the
    # 16th the taper angle and the 19th the flag.
    for order, (x, cut, tol) in enumerate(((200, "1", "0.005"), (220, "0", "0.01"), (240, "2", "0.002")), 1):
        path = msp.add_lwpolyline([(x + 5, 5), (x, 0), (x + 10, 0), (x + 10, 10), (x, 10), (x, 0)],
                                  dxfattribs={"layer": "WTEXT"})
        pell = [(1000, "-")] * 41
        pell[1] = (1000, cut)
        pell[2] = (1000, tol)
        pell[15] = (1040, 0.0)
        pell[18] = (1000, "0")
        path.set_xdata("WIRTEXT", [(1000, "W"), (1070, 4 - order)])
        path.set_xdata("PELL1", pell)
        path.set_xdata("UDBOX", [(1000, "-")])

    for x, size in ((0, 6), (20, 6), (40, 4), (60, 6)):
        msp.add_lwpolyline([(x, 60), (x + size, 60), (x + size, 60 + size), (x, 60 + size)], close=True,
                           dxfattribs={"layer": "PUNCHES"})

    msp.add_lwpolyline([(100, 50), (160, 50), (160, 90), (100, 90)], close=True, dxfattribs={"layer": "BOUNDARY"})
    msp.add_circle((115, 70), 5, dxfattribs={"layer": "BOUNDARY"})
    msp.add_line((130, 60), (150, 80), dxfattribs={"layer": "BOUNDARY"})
    msp.add_text("P1", dxfattribs={"layer": "BOUNDARY", "height": 2.5, "insert": (140, 55)})
    msp.add_line((90, 70), (110, 70), dxfattribs={"layer": "BOUNDARY"})

    out = pathlib.Path(__file__).resolve().parent / "wk-tools.dxf"
    doc.saveas(out)
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
