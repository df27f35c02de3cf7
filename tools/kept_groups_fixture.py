#!/usr/bin/python3
"""A drawing whose entities carry groups the platform keeps without
understanding them, and the check that a saved copy still has all of them.

Usage:
  /usr/bin/python3 tools/kept_groups_fixture.py make OUT.dxf
  /usr/bin/python3 tools/kept_groups_fixture.py compare ORIGINAL.dxf SAVED.dxf

make writes (with ezdxf, R2004 so that true colour and transparency are
written) a LINE, CIRCLE, ARC, LWPOLYLINE, TEXT and INSERT in model space,
each with a true colour (420), a transparency (440), proxy graphics (92 and
310 chunks), a reactor (330 in ACAD_REACTORS) pointing to an XRECORD in the
named-object dictionary (a class the platform does not know), xdata with a
1071 long, and an extension dictionary holding an XRECORD; layer "Kept"
has a true colour too.

compare reads both files with ezdxf and prints one line per difference in
those groups between the entities of the same handle (or "ok"); it exits
with 1 when there is a difference and 2 when ezdxf's audit of the saved
file finds errors.
"""

import sys

import ezdxf

TYPES = ["LINE", "CIRCLE", "ARC", "LWPOLYLINE", "TEXT", "INSERT"]


def make(path):
    doc = ezdxf.new("R2004")
    doc.layers.new("Kept", dxfattribs={"color": 3, "true_color": ezdxf.rgb2int((10, 20, 30))})
    doc.appids.new("DORVANE_KEPT")
    block = doc.blocks.new("MARK")
    block.add_circle((0, 0), 1)
    foreign = doc.objects.add_xrecord(doc.rootdict.dxf.handle)
    foreign.extend([(1, "foreign"), (70, 7)])
    doc.rootdict["DORVANE_FOREIGN"] = foreign

    msp = doc.modelspace()
    attribs = {"layer": "Kept"}
    ents = [
        msp.add_line((0, 0), (10, 0), dxfattribs=attribs),
        msp.add_circle((5, 5), 2, dxfattribs=attribs),
        msp.add_arc((20, 0), 3, 10, 120, dxfattribs=attribs),
        msp.add_lwpolyline([(0, 10), (10, 10, 0, 0, 0.5), (10, 20)], dxfattribs=attribs),
        msp.add_text("kept", dxfattribs={**attribs, "insert": (0, 30), "height": 2}),
        msp.add_blockref("MARK", (40, 40), dxfattribs=attribs),
    ]
    for i, e in enumerate(ents):
        e.dxf.true_color = ezdxf.rgb2int((200, 100 + i, 50))
        e.transparency = 0.25 + 0.1 * i
        e.proxy_graphic = bytes((i + k) % 256 for k in range(180))
        e.set_reactors([foreign.dxf.handle])
        e.set_xdata("DORVANE_KEPT", [(1000, "kept %d" % i), (1071, 70000 + i)])
        xdict = e.new_extension_dict()
        xrec = xdict.add_xrecord("DORVANE_DATA")
        xrec.extend([(1, "inside %d" % i), (40, 1.5 + i)])
    doc.saveas(path)


def kept_groups(doc, e):
    xdict = {}
    if e.has_extension_dict:
        for name, obj in e.get_extension_dict().items():
            tags = list(obj.tags) if obj.dxftype() == "XRECORD" else obj.dxftype()
            xdict[name] = tags
    return {
        "layer": e.dxf.layer,
        "true_color": e.dxf.get("true_color"),
        "transparency": e.dxf.get("transparency"),
        "proxy_graphic": e.proxy_graphic,
        "reactors": sorted(e.get_reactors()),
        "xdata": list(e.get_xdata("DORVANE_KEPT")) if e.has_xdata("DORVANE_KEPT") else None,
        "xdict": xdict,
    }


def compare(original, saved):
    a = ezdxf.readfile(original)
    b = ezdxf.readfile(saved)
    bad = []
    a_ents = {e.dxf.handle: e for e in a.modelspace() if e.dxftype() in TYPES}
    b_ents = {e.dxf.handle: e for e in b.modelspace()}
    if len(a_ents) != len(TYPES):
        bad.append("the original holds %d of the entities" % len(a_ents))
    for h, ea in a_ents.items():
        eb = b_ents.get(h)
        if eb is None:
            bad.append("%s %s: missing" % (ea.dxftype(), h))
            continue
        ga, gb = kept_groups(a, ea), kept_groups(b, eb)
        for key in ga:
            if ga[key] != gb[key]:
                bad.append("%s %s: %s %r became %r" % (ea.dxftype(), h, key, ga[key], gb[key]))
    la, lb = a.layers.get("Kept"), b.layers.get("Kept")
    if la.dxf.get("true_color") != lb.dxf.get("true_color"):
        bad.append("layer Kept: true_color %r became %r" % (la.dxf.get("true_color"), lb.dxf.get("true_color")))
    fa, fb = a.rootdict.get("DORVANE_FOREIGN"), b.rootdict.get("DORVANE_FOREIGN")
    if fb is None or list(fa.tags) != list(fb.tags):
        bad.append("the foreign XRECORD in the named-object dictionary was not kept")
    for line in bad:
        print(line)
    if bad:
        return 1
    auditor = b.audit()
    if auditor.has_errors:
        for err in auditor.errors:
            print("audit:", err.message)
        return 2
    print("ok")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "make":
        make(argv[2])
        return 0
    if len(argv) == 4 and argv[1] == "compare":
        return compare(argv[2], argv[3])
    print(__doc__)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
