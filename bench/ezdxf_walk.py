#!/usr/bin/env python3
"""The Python DXF library's walk of a drawing's model space, reading each
entity's attributes and a polyline's points; prints the best of five walks
in seconds (the opening not counted). ezdxf_walk.py DRAWING."""
import sys
import time

import ezdxf


def main():
    doc = ezdxf.readfile(sys.argv[1])
    best = None
    for _ in range(5):
        t0 = time.perf_counter()
        count = 0
        for e in doc.modelspace():
            count += len(e.dxfattribs())
            if e.dxftype() == "LWPOLYLINE":
                count += len(e.get_points())
        t = time.perf_counter() - t0
        best = t if best is None else min(best, t)
    print(f"{best:.3f}")


if __name__ == "__main__":
    main()
