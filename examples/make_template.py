#!/usr/bin/python3
"""Writes the suite's template drawing, examples/install/dorvane.dxf.

The modules insert this drawing exploded ("_.insert" "*dorvane.dwg") to
bring the suite's layers into the current drawing; the drawing holds those
layers and nothing else. Run with Debian's python3-ezdxf:

    /usr/bin/python3 examples/make_template.py [OUTPUT]

The output is the same bytes on every run (fixed header meta data).
"""

import pathlib
import sys

import ezdxf

# name, colour index, lineweight (hundredths of a millimetre; -3 default),
# what the suite keeps on it
LAYERS = [
    ("MARK", 1, -3, "part marks and mark points"),
    ("MM", 7, -3, "always-visible group"),
    ("GG", 8, -3, "always-visible group"),
    ("MHAT", 9, -3, "always-visible group (hatches)"),
    ("M2", 6, -3, "always-visible group"),
    ("WIR", 4, -3, "wire-cut paths"),
    ("BORD", 7, 50, "sheet border"),
    ("DIM", 2, -3, "ordinate dimensions and callouts"),
    ("LOUT", 5, -3, "outlines"),
    ("1", 1, -3, "fixed wire-cut corners"),
    ("2", 3, -3, "back-plotted NC paths"),
]


def main() -> int:
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "install" / "dorvane.dxf"
    ezdxf.options.write_fixed_meta_data_for_testing = True
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4  # millimetres
    for name, color, lineweight, _ in LAYERS:
        doc.layers.add(name, color=color, linetype="Continuous", lineweight=lineweight)
    target.parent.mkdir(parents=True, exist_ok=True)
    doc.saveas(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
