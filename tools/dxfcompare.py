#!/usr/bin/python3
"""Checks that a drawing saved by dorvane holds what the file it read held.

Usage: /usr/bin/python3 tools/dxfcompare.py ORIGINAL SAVED [ORIGINAL SAVED ...]

Both files are read with ezdxf (the original through its recovering
reader, as a file of another program may need; a binary DXF original,
which that reader does not take, through its plain one; an original before
R2007 that is valid UTF-8 throughout, whatever code page its header names,
is read as the UTF-8 its writer wrote, as dorvane reads it). For each pair:
- the same entity counts by type in model space, in each paper-space
  layout and in each block (layout blocks aside);
- the same layers (the saved file may add the layers the original's
  entities name without defining them) and the same blocks (the saved file
  may add the block of a dimension that had none);
- entity by entity, in order (so block by block): the same layer,
  colour, true colour, linetype and transparency, the same texts
  (attributes included), the same text style a TEXT, MTEXT, ATTRIB or
  ATTDEF resolves to (STANDARD where it names none), the same direction of
  each MTEXT as a reader takes it (group 11, else 50 in its plane, else
  world X in its plane, else the plane's X axis) and the same geometry
  (the points and sizes of each type; angles modulo 360 degrees);
- the same flags and external-reference path of each block the original
  has (its BLOCK record's 70 and 1), but for the attribute-definition flag
  2, which a save writes from the ATTDEF entities the block holds;
- no two dimensions of the save sharing a block the original lacks (a
  picture the save made up for a dimension without one);
- the same preview picture: the THUMBNAILIMAGE section's byte count (90)
  and data (310), read by ezdxf's low-level loader (its document drops
  the section), or none in both;
- every header variable of the original, with its value (those a save
  writes anew aside: the version, handle seed, code page and the GUIDs; a
  name compared without case; an on/off dimension setting other than 0 as
  1; a variable naming a record or object the original lacks may come
  back naming another, or be left out); a
  dimension variable the original's header leaves out comes back as its
  current dimension style has it (where that style gives it; otherwise as
  the saved file's current style has it, so that the save never
  contradicts its own style; an on/off setting other than 0 as 1), unless
  that is a value the drawing's variable cannot take (DIMTAD 9);
- at least as many objects of each type as the original has (a save may
  add the objects of a newer version);
- the saved file passes tools/dxfcheck.py (ezdxf loads and audits it clean,
  and the group codes check out).
Each difference is printed on its own line, prefixed by the original's name.
The exit status is 0 only when every pair agrees.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dxfcheck  # noqa: E402

TOL = 1e-9

# Geometry compared, by entity type: DXF attribute names.
GEOMETRY = {
    "LINE": ("start", "end"),
    "POINT": ("location",),
    "CIRCLE": ("center", "radius"),
    "ARC": ("center", "radius", "start_angle", "end_angle"),
    "ELLIPSE": ("center", "major_axis", "ratio", "start_param", "end_param"),
    "TEXT": ("insert", "height", "rotation", "halign", "valign", "align_point", "style"),
    "ATTRIB": ("insert", "height", "rotation", "tag", "style"),
    "ATTDEF": ("insert", "height", "rotation", "tag", "style"),
    "MTEXT": ("insert", "char_height", "width", "attachment_point", "style"),
    "INSERT": ("name", "insert", "xscale", "yscale", "zscale", "rotation"),
    "SOLID": ("vtx0", "vtx1", "vtx2", "vtx3"),
    "TRACE": ("vtx0", "vtx1", "vtx2", "vtx3"),
    "3DFACE": ("vtx0", "vtx1", "vtx2", "vtx3"),
    "LWPOLYLINE": ("elevation", "flags"),
    "POLYLINE": ("flags",),
    "SPLINE": ("degree", "flags"),
    "DIMENSION": ("defpoint", "dimtype", "geometry"),
    "HATCH": ("pattern_name", "solid_fill"),
    "VIEWPORT": ("center", "width", "height"),
}

# Attributes that are angles in degrees: equal modulo 360.
ANGLES = {"rotation", "start_angle", "end_angle"}


def close(a, b):
    if a is None or b is None:
        return a is None and b is None
    if isinstance(a, float) or isinstance(b, float):
        try:
            return math.isclose(float(a), float(b), rel_tol=TOL, abs_tol=TOL)
        except (TypeError, ValueError):
            return False
    if hasattr(a, "__iter__") and hasattr(b, "__iter__") and not isinstance(a, str) and not isinstance(b, str):
        a, b = list(a), list(b)
        return len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
    try:
        return a == b
    except Exception:  # noqa: BLE001 - values of unlike kinds
        return False


def points_of(e):
    t = e.dxftype()
    if t == "LWPOLYLINE":
        # A constant width (43) and the same width at every vertex are one.
        width = attr(e, "const_width", 0.0)
        return [(x, y, s or width, w or width, b) for x, y, s, w, b in e.get_points("xyseb")]
    if t == "POLYLINE":
        return [tuple(v.dxf.location) for v in e.vertices]
    if t == "SPLINE":
        return [tuple(p) for p in e.control_points] + [tuple(p) for p in e.fit_points]
    return None


def same_meaning(e, name, a, b):
    """Values that differ in form only: an align point of a TEXT that is
    not aligned (it means nothing), an MTEXT without a width and one of 0,
    a scale factor of 0 (read as 1), angles a whole turn apart."""
    t = e.dxftype()
    if name == "align_point" and attr(e, "halign", 0) == 0 and attr(e, "valign", 0) == 0:
        return True
    if t == "MTEXT" and name == "width" and (a or 0.0) == (b or 0.0):
        return True
    if name in ("xscale", "yscale", "zscale") and a == 0 and b == 1:
        return True
    if name in ANGLES and isinstance(a, (int, float)) and isinstance(b, (int, float)):
        turn = (float(a) - float(b)) % 360.0
        return min(turn, 360.0 - turn) <= TOL * max(1.0, abs(float(a)))
    return False


def mtext_direction(e):
    """The unit direction an MTEXT's text runs in, as a reader takes it:
    group 11 (world), else group 50 (degrees) in the system of its normal,
    else world X; within the text's plane. Where world X has no part in
    the plane (a normal along world X), the plane's own X axis."""
    from ezdxf.math import OCS, Vec3, X_AXIS
    normal = Vec3(attr(e, "extrusion", (0, 0, 1))).normalize()
    direction = Vec3(e.dxf.get("text_direction", (0, 0, 0)))
    along_x = False
    if direction.is_null:
        rotation = e.dxf.get("rotation")
        along_x = rotation is None
        direction = X_AXIS if along_x else OCS(normal).to_wcs(Vec3.from_deg_angle(rotation))
    direction -= normal * direction.dot(normal)
    if direction.is_null and along_x:
        direction = OCS(normal).ux
    return None if direction.is_null else direction.normalize()


def text_of(e):
    t = e.dxftype()
    if t in ("TEXT", "ATTRIB", "ATTDEF"):
        return attr(e, "text", "")
    if t == "MTEXT":
        return e.text
    return None


def attr(e, name, default=None):
    """An entity's DXF attribute (its DXF default when the file leaves it
    out), or default where its type has none."""
    try:
        value = e.dxf.get(name)
        if value is None:
            value = e.dxf.get_default(name)
        return default if value is None else value
    except Exception:  # noqa: BLE001 - ezdxf refuses names a type does not define
        return default


def props(e):
    return {
        "layer": str(attr(e, "layer", "0")).upper(),
        "colour": attr(e, "color", 256),
        "true colour": attr(e, "true_color"),
        "linetype": str(attr(e, "linetype", "BYLAYER")).upper(),
        "transparency": attr(e, "transparency"),
    }


def containers(doc):
    out = {"model space": list(doc.modelspace())}
    for layout in doc.layouts:
        if layout.name != "Model":
            out["layout " + layout.name] = list(layout)
    for block in doc.blocks:
        if block.block_record is not None and block.block_record.is_any_layout:
            continue
        out["block " + block.name.upper()] = list(block)
    return out


def compare_entity(where, i, a, b, problems):
    label = "%s, entity %d (%s %s)" % (where, i, a.dxftype(), attr(a, "handle", "?"))
    if a.dxftype() != b.dxftype():
        problems.append("%s: saved as %s" % (label, b.dxftype()))
        return
    pa, pb = props(a), props(b)
    for k in pa:
        if pa[k] != pb[k]:
            problems.append("%s: %s %r, saved %r" % (label, k, pa[k], pb[k]))
    ta, tb = text_of(a), text_of(b)
    if ta != tb:
        problems.append("%s: text %r, saved %r" % (label, ta, tb))
    for name in GEOMETRY.get(a.dxftype(), ()):
        va, vb = attr(a, name), attr(b, name)
        if isinstance(va, str) and isinstance(vb, str):
            va, vb = va.upper(), vb.upper()
        if not close(va, vb) and not same_meaning(a, name, va, vb):
            problems.append("%s: %s %r, saved %r" % (label, name, va, vb))
    if a.dxftype() == "MTEXT":
        da, db = mtext_direction(a), mtext_direction(b)
        if not (da is None and db is None) and not (da is not None and db is not None and close(tuple(da), tuple(db))):
            problems.append("%s: runs toward %s, saved toward %s" % (label, da, db))
    qa, qb = points_of(a), points_of(b)
    if qa is not None and not close(qa, qb):
        problems.append("%s: its points differ (%d and %d)" % (label, len(qa), len(qb or [])))
    if a.dxftype() == "INSERT":
        aa, ab = list(a.attribs), list(b.attribs)
        if len(aa) != len(ab):
            problems.append("%s: %d attributes, saved %d" % (label, len(aa), len(ab)))
        else:
            for k, (x, y) in enumerate(zip(aa, ab)):
                compare_entity(label + " attribute", k, x, y, problems)


def thumbnail(path):
    """The THUMBNAILIMAGE section as (byte count, hexadecimal data), or None."""
    from ezdxf.lldxf.loader import load_dxf_structure
    from ezdxf.lldxf.tagger import ascii_tags_loader, binary_tags_loader
    with open(path, "rb") as f:
        data = f.read()
    if b"THUMBNAILIMAGE" not in data.upper():
        return None
    if data[8:22] == b"Binary DXF\r\n\x1a\x00":
        sections = load_dxf_structure(binary_tags_loader(data))
    else:
        import io
        text = io.StringIO(data.decode("utf-8", errors="replace"))
        sections = load_dxf_structure(ascii_tags_loader(text, skip_comments=True))
    if "THUMBNAILIMAGE" not in sections:
        return None
    tags = [t for entity in sections["THUMBNAILIMAGE"] for t in entity]
    counts = [int(t.value) for t in tags if t.code == 90]

    def hexed(value):
        return value.hex() if isinstance(value, (bytes, bytearray)) else value.strip()
    return (counts[0] if counts else None, "".join(hexed(t.value) for t in tags if t.code == 310).upper())


# Header variables a save writes anew: the version it writes, its handle
# seed, the code page it writes in, and the GUIDs ezdxf makes up for a file
# that has none.
HEADER_ANEW = {"$ACADVER", "$ACADMAINTVER", "$HANDSEED", "$DWGCODEPAGE", "$FINGERPRINTGUID", "$VERSIONGUID"}


# The group codes of header variables that name a record or point to an
# object.
NAMING_CODES = {2, 6, 7, 8, 340, 345, 346, 347, 348, 349, 390}


def same_header_value(a, b):
    if isinstance(a, str) and isinstance(b, str):
        return a.upper() == b.upper()
    if hasattr(a, "__iter__") and hasattr(b, "__iter__") and not isinstance(a, str) and not isinstance(b, str):
        a, b = list(a), list(b)
        # A 2D point of an older file and the 3D point of its save.
        width = max(len(a), len(b))
        return close(a + [0.0] * (width - len(a)), b + [0.0] * (width - len(b)))
    return close(a, b)


def record_names(doc):
    names = set()
    for table in (doc.layers, doc.linetypes, doc.styles, doc.dimstyles, doc.ucs, doc.views, doc.appids):
        names |= {str(r.dxf.name).upper() for r in table}
    return names


def compare_header(a, b, problems):
    from ezdxf.sections.headervars import HEADER_VAR_MAP

    records = record_names(a)

    def names_nothing(name, value):
        """A variable naming a record (or pointing to an object) the
        original lacks."""
        var = HEADER_VAR_MAP.get(name)
        if not isinstance(value, str) or var is None or var.code not in NAMING_CODES:
            return False
        return value.upper() not in records and a.entitydb.get(value.upper()) is None

    for name in a.header.varnames():
        if name in HEADER_ANEW:
            continue
        va = a.header[name]
        if name not in b.header:
            if not names_nothing(name, va):
                problems.append("header variable %s lost" % name)
            continue
        vb = b.header[name]
        if not same_header_value(settled(name, va), vb) and not names_nothing(name, va):
            problems.append("header variable %s %r, saved %r" % (name, va, vb))


# The on/off settings the file format reads as on for any value but 0: a
# header's or style's 3 is the drawing's 1.
_ON_WHEN_NONZERO = ("DIMTOL", "DIMLIM", "DIMTIH", "DIMTOH", "DIMSE1", "DIMSE2", "DIMALT", "DIMTOFL", "DIMSAH",
                    "DIMTIX", "DIMSOXD")


def settled(name, value):
    """A file's value of the variable $NAME as the drawing holds it: an
    on/off setting's value other than 0 as 1."""
    if name.lstrip("$") in _ON_WHEN_NONZERO and isinstance(value, (int, float)) and value != 0:
        return 1
    return value


# The values a drawing's dimension variable takes where the file format
# limits them: a style may hold others (DIMTAD 9, DIMSD1 3), which its
# drawing's variable cannot take.
_DIMVAR_RANGES = dict(
    [(name, (0, 1)) for name in _ON_WHEN_NONZERO + ("DIMSD1", "DIMSD2", "DIMUPT")] +
    [(name, (0, math.inf)) for name in ("DIMSCALE", "DIMASZ", "DIMEXO", "DIMDLI", "DIMEXE", "DIMRND", "DIMDLE",
                                        "DIMTXT", "DIMTSZ", "DIMALTF", "DIMTFAC", "DIMALTRND", "DIMDSEP")] +
    [(name, (0, 256)) for name in ("DIMCLRD", "DIMCLRE", "DIMCLRT")] +
    [(name, (0, 8)) for name in ("DIMALTD", "DIMDEC", "DIMTDEC", "DIMALTTD")] +
    [(name, (0, 15)) for name in ("DIMZIN", "DIMTZIN", "DIMALTZ", "DIMALTTZ")] +
    [("DIMAZIN", (0, 3)), ("DIMTAD", (0, 4)), ("DIMADEC", (-1, 8)), ("DIMALTU", (1, 8)), ("DIMAUNIT", (0, 4)),
     ("DIMFRAC", (0, 2)), ("DIMLUNIT", (1, 6)), ("DIMTMOVE", (0, 2)), ("DIMJUST", (0, 4)), ("DIMTOLJ", (0, 2)),
     ("DIMATFIT", (0, 3))])
_LINEWEIGHTS = {-3, -2, -1, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140,
                158, 200, 211}


def dimvar_takes(name, value):
    """Whether the drawing's variable $NAME can hold value."""
    name = name.lstrip("$")
    if name in ("DIMLWD", "DIMLWE"):
        return value in _LINEWEIGHTS
    if name not in _DIMVAR_RANGES or not isinstance(value, (int, float)):
        return True
    low, high = _DIMVAR_RANGES[name]
    return low <= value <= high


def current_dimstyle(doc):
    """The DIMSTYLE record the header names ($DIMSTYLE, else Standard;
    Standard where the name is not in the table), or None."""
    name = doc.header.get("$DIMSTYLE", "Standard")
    for wanted in (name, "Standard"):
        for record in doc.dimstyles:
            if str(record.dxf.name).upper() == str(wanted).upper():
                return record
    return None


def compare_header_dimvars(a, b, problems):
    """Each dimension variable the original's header leaves out: the save's
    is its current dimension style's value where that style gives it, else
    the saved file's current style's."""
    style_a, style_b = current_dimstyle(a), current_dimstyle(b)
    if style_b is None:
        problems.append("the saved file has no current dimension style")
        return
    for name in b.header.varnames():
        if not name.startswith("$DIM") or name in a.header or name == "$DIMSTYLE":
            continue
        key = "dimtmove" if name == "$DIMTMOVE" else name[1:].lower()
        if not style_b.dxf.is_supported(key):
            continue
        given = style_a is not None and style_a.dxf.hasattr(key)
        expected = settled(name, (style_a if given else style_b).dxf.get(key))
        if expected is None or not dimvar_takes(name, expected):
            continue
        saved = b.header[name]
        if not same_header_value(expected, saved):
            problems.append("header variable %s left out: saved %r, its current dimension style %s has %r" % (
                name, saved, "as read" if given else "as saved", expected))


ATTDEF_FLAG = 2


def block_flags(doc):
    """Each block's (BLOCK record's) flags, external-reference path and
    whether it holds an ATTDEF, by upper-case name, layouts aside."""
    out = {}
    for block in doc.blocks:
        if block.block_record is not None and block.block_record.is_any_layout:
            continue
        head = block.block
        attdefs = any(e.dxftype() == "ATTDEF" for e in block)
        out[block.name.upper()] = (head.dxf.get("flags", 0), head.dxf.get("xref_path", ""), attdefs)
    return out


def compare_blocks(a, b, problems):
    fa, fb = block_flags(a), block_flags(b)
    for name in sorted(fa):
        if name not in fb:
            continue
        (flags_a, path_a, _), (flags_b, path_b, attdefs_b) = fa[name], fb[name]
        if (flags_a & ~ATTDEF_FLAG) != (flags_b & ~ATTDEF_FLAG) or path_a != path_b:
            problems.append("block %s: flags %d and path %r, saved %d and %r" % (name, flags_a, path_a, flags_b, path_b))
        elif bool(flags_b & ATTDEF_FLAG) != attdefs_b:
            problems.append("block %s: saved flags %d, though it holds %s" % (
                name, flags_b, "attribute definitions" if attdefs_b else "no attribute definition"))


def compare_made_up_pictures(a, cb, problems):
    """No two dimensions of the save name one block that the original
    lacks: each dimension without a picture gets its own."""
    original = {block.name.upper() for block in a.blocks}
    users = {}
    for where, es in cb.items():
        for e in es:
            if e.dxftype() not in ("DIMENSION", "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION"):
                continue
            name = str(e.dxf.get("geometry", "")).upper()
            if name and name not in original:
                users.setdefault(name, []).append("%s %s" % (where, attr(e, "handle", "?")))
    for name, dims in sorted(users.items()):
        if len(dims) > 1:
            problems.append("block %s, made up by the save, is the picture of %d dimensions (%s)" % (
                name, len(dims), ", ".join(dims)))


def compare_objects(a, b, problems):
    def counts(doc):
        out = {}
        for o in doc.objects:
            out[o.dxftype()] = out.get(o.dxftype(), 0) + 1
        return out
    ca, cb = counts(a), counts(b)
    for kind in sorted(ca):
        if cb.get(kind, 0) < ca[kind]:
            problems.append("objects: %d %s, saved %d" % (ca[kind], kind, cb.get(kind, 0)))


def read_original(path):
    """The original through ezdxf's recovering reader (binary DXF, which that
    reader does not take, through its plain one). A file before R2007
    whose bytes beyond ASCII are all valid UTF-8 is handed to ezdxf in the
    code page its header names (escapes for what the page lacks), as its
    writer meant it; ezdxf would read its UTF-8 bytes as that page."""
    import io
    import re
    from ezdxf import recover
    from ezdxf.tools.codepage import toencoding
    import ezdxf
    with open(path, "rb") as f:
        data = f.read()
    if data[8:22] == b"Binary DXF\r\n\x1a\x00":
        return ezdxf.readfile(path)
    version = re.search(rb"\$ACADVER\s*\r?\n\s*1\s*\r?\n\s*(AC\d+)", data)
    page = re.search(rb"\$DWGCODEPAGE\s*\r?\n\s*3\s*\r?\n\s*(\S+)", data)
    if (version and version.group(1) >= b"AC1021") or not re.search(rb"[\x80-\xff]", data):
        return recover.readfile(path)[0]
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return recover.readfile(path)[0]
    encoding = toencoding(page.group(1).decode("ascii")) if page else "cp1252"
    escaped = "".join(c if ord(c) < 128 or c.encode(encoding, "ignore") else "\\U+%04X" % ord(c) for c in text)
    return recover.read(io.BytesIO(escaped.encode(encoding)))[0]


def compare(original, saved):
    from ezdxf import recover
    problems = []
    try:
        a = read_original(original)
    except Exception as e:  # noqa: BLE001 - every failure is a finding
        return ["ezdxf cannot read the original: %s" % e]
    # The recovering reader decodes \U+XXXX escapes in every text, as
    # hosts do (the plain one leaves them in some).
    try:
        b, _ = recover.readfile(saved)
    except Exception as e:  # noqa: BLE001
        return ["ezdxf cannot read the saved file: %s" % e]
    with open(original, "rb") as f:
        original_bytes = f.read().upper()
    ca, cb = containers(a), containers(b)
    compare_made_up_pictures(a, cb, problems)
    # The blocks the saved dimensions show that the original lacks were
    # made by the save for dimensions without one, which ezdxf's recovering
    # reader drops from the original: such dimensions are not compared.
    original_blocks = {block.name.upper() for block in a.blocks}
    dimension_blocks = set()
    for key, es in cb.items():
        made_for = []
        for e in es:
            if e.dxftype() not in ("DIMENSION", "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION"):
                continue
            name = str(e.dxf.get("geometry", "")).upper()
            if name and name not in original_blocks:
                dimension_blocks.add("block " + name)
                made_for.append(e)
        if made_for:
            cb[key] = [e for e in es if not any(e is m for m in made_for)]
    for where in sorted(set(ca) | set(cb)):
        ea, eb = ca.get(where), cb.get(where)
        if ea is None or eb is None:
            # An empty layout or block may come or go, ezdxf makes the
            # arrow blocks an R13/R14 dimension style names, and a dimension
            # without a block gets one.
            made = where.startswith("block ") and where[6:].encode("utf-8", "replace") not in original_bytes
            if (ea or eb) and not (eb is None and made) and not (ea is None and where in dimension_blocks):
                problems.append("%s: only in the %s file" % (where, "original" if eb is None else "saved"))
            continue
        counts_a, counts_b = {}, {}
        for e in ea:
            counts_a[e.dxftype()] = counts_a.get(e.dxftype(), 0) + 1
        for e in eb:
            counts_b[e.dxftype()] = counts_b.get(e.dxftype(), 0) + 1
        if counts_a != counts_b:
            problems.append("%s: entities %s, saved %s" % (where, sorted(counts_a.items()), sorted(counts_b.items())))
            continue
        for i, (x, y) in enumerate(zip(ea, eb)):
            compare_entity(where, i, x, y, problems)
    ta, tb = thumbnail(original), thumbnail(saved)
    if ta != tb:
        describe = lambda t: "none" if t is None else "%s bytes" % t[0]  # noqa: E731
        problems.append("preview picture %s, saved %s%s" % (describe(ta), describe(tb),
                                                            " (other data)" if ta and tb else ""))
    la = {layer.dxf.name.upper() for layer in a.layers}
    lb = {layer.dxf.name.upper() for layer in b.layers}
    named = {str(attr(e, "layer", "0")).upper() for es in ca.values() for e in es}
    if not la <= lb:
        problems.append("layers lost: %s" % sorted(la - lb))
    if not (lb - la) <= named:
        problems.append("layers added: %s" % sorted((lb - la) - named))
    # A file without a HEADER section has only the reader's defaults to compare.
    if b"HEADER" in original_bytes:
        compare_header(a, b, problems)
        compare_header_dimvars(a, b, problems)
    compare_blocks(a, b, problems)
    compare_objects(a, b, problems)
    return problems


def main(argv):
    if len(argv) < 3 or len(argv) % 2 != 1:
        print("usage: dxfcompare.py ORIGINAL SAVED [ORIGINAL SAVED ...]")
        return 2
    bad = 0
    for original, saved in zip(argv[1::2], argv[2::2]):
        problems = compare(original, saved)
        problems += dxfcheck.check_ezdxf(saved) + dxfcheck.check_codes(saved)
        name = os.path.basename(original)
        for p in problems[:20]:
            print("%s: %s" % (name, p))
        if len(problems) > 20:
            print("%s: ... and %d more" % (name, len(problems) - 20))
        bad += bool(problems)
    print("%d of %d files round-trip" % (len(argv) // 2 - bad, len(argv) // 2))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
