#!/usr/bin/python3
"""Writes examples/corners.dxf: the drawing examples/corners.lsp works on.

- a die opening drawn as a closed lightweight polyline (60 x 40) whose
  corner at (60, 0) gets a machining radius;
- two loose lines on layer PROFILE that meet at (100, 0) once extended;
- a line and a polyline that meet at (140, 0) once extended;
- a dowel hole (a circle of radius 5 about (30, 70));
- an empty layer CIR for the circles the script draws.

Run with the system Python, which has ezdxf:
    /usr/bin/python3 examples/make_corners.py
"""

import pathlib

import ezdxf


def main():
    doc = ezdxf.new("R2000", setup=False)
    for name, color in (("DIE", 1), ("PROFILE", 3), ("HOLES", 4), ("CIR", 2)):
        doc.layers.add(name, color=color)
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (60, 0), (60, 40), (0, 40)], close=True, dxfattribs={"layer": "DIE"})
    msp.add_line((70, 0), (98, 0), dxfattribs={"layer": "PROFILE"})
    msp.add_line((100, 2), (100, 30), dxfattribs={"layer": "PROFILE"})
    msp.add_line((110, 0), (138, 0), dxfattribs={"layer": "PROFILE"})
    msp.add_lwpolyline([(140, 2), (140, 30)], dxfattribs={"layer": "PROFILE"})
    msp.add_circle((30, 70), 5, dxfattribs={"layer": "HOLES"})
    out = pathlib.Path(__file__).resolve().parent / "corners.dxf"
    doc.saveas(out)


if __name__ == "__main__":
    main()
