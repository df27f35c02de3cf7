# Lists what an automatic dimensioning run left in a saved drawing, one
# entity a line, for the tests to compare: layers, the current layer,
# ordinate dimensions (axis, origin, feature point, leader end, DIMEXO,
# DIMDEC, layer, TEXT0, text override, the text their block shows),
# leaders, MTexts, texts and polylines.
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])


def num(v):
    s = ("%.6f" % v).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def pt(v):
    return num(v[0]) + " " + num(v[1])


def text0(e):
    if not e.has_xdata("TEXT0"):
        return "-"
    return ",".join("%g" % v for c, v in e.get_xdata("TEXT0") if c == 1040)


print("CLAYER", doc.header.get("$CLAYER", "0"))
for layer in doc.layers:
    print("LAYER", layer.dxf.name, int(layer.is_off()), int(layer.is_frozen()), int(layer.is_locked()))
for e in doc.modelspace():
    kind = e.dxftype()
    hidden = int(e.dxf.get("invisible", 0))
    if kind == "DIMENSION":
        o = e.override().dimstyle_attribs
        shown = ",".join(m.text for m in doc.blocks.get(e.dxf.geometry).query("MTEXT"))
        print("DIM", "X" if e.dxf.dimtype & 64 else "Y", pt(e.dxf.defpoint), pt(e.dxf.defpoint2),
              pt(e.dxf.defpoint3), "%g" % o.get("dimexo", -1), "%g" % o.get("dimdec", -1), e.dxf.layer,
              text0(e), e.dxf.text, shown)
    elif kind == "LEADER":
        anno = "anno" if e.dxf.get("annotation_handle", "0") not in ("0", "") else "free"
        print("LEADER", len(e.vertices), " ".join(pt(v) for v in e.vertices), anno, e.dxf.layer)
    elif kind == "MTEXT":
        print("MTEXT", e.dxf.attachment_point, pt(e.dxf.insert), e.dxf.layer, e.text)
    elif kind == "TEXT":
        print("TEXT", pt(e.dxf.align_point), e.dxf.halign, text0(e), e.dxf.text)
    else:
        print(kind, e.dxf.handle, hidden)
