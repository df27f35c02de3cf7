#!/usr/bin/python3
"""Checks a DXF file with an independent reader.

Usage: /usr/bin/python3 tools/dxfcheck.py FILE.dxf

1. ezdxf must load the file (ezdxf.readfile) and its auditor
   (ezdxf.recover.readfile) must report no error and fix nothing. The audit
   command of ezdxf exits 0 even on errors and for a missing file, so its
   findings are read here instead. A layer name it calls invalid is no
   finding: names read from a file are kept as the file has them.
2. The group codes are checked directly for what ezdxf lets through without
   a word: a layer that an entity uses and the LAYER table lacks, xdata
   under an application that the APPID table lacks, an LWPOLYLINE whose
   count (90) disagrees with its vertices, an owner handle (330) that names
   no object or the wrong owner, a handle used twice or not below $HANDSEED.

Each problem is printed on its own line. The exit status is 0 only for a
clean file (1: problems found, 2: the file cannot be read at all).
"""

import sys


def read_tags(path):
    """The file as (line, code, value) triples; raises ValueError."""
    data = open(path, "rb").read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("cp1252", errors="replace")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    tags = []
    i = 0
    while i + 1 < len(lines):
        code_text = lines[i].rstrip("\r").strip()
        value = lines[i + 1].rstrip("\r")
        try:
            code = int(code_text)
        except ValueError:
            raise ValueError("line %d: a group code expected, found %r" % (i + 1, code_text))
        tags.append((i + 1, code, value))
        if code == 0 and value.strip() == "EOF":
            return tags
        i += 2
    raise ValueError("the file ends without 0 EOF")


class Record:
    def __init__(self, line, name, section):
        self.line = line
        self.name = name
        self.section = section
        self.tags = []  # (line, code, value)
        self.handle = None
        self.owner = None  # first 330 outside 102 groups (None: missing)

    def finish(self):
        depth = 0
        for _line, code, value in self.tags:
            if code == 102:
                depth = 0 if value.strip() == "}" else 1
            elif code in (5, 105) and self.handle is None:
                self.handle = value.strip().upper()
            elif code == 330 and depth == 0 and self.owner is None:
                self.owner = value.strip().upper()

    def first(self, code):
        for _line, c, value in self.tags:
            if c == code:
                return value
        return None

    def label(self):
        return "%s %s" % (self.name, self.handle or "(no handle)")


def records_of(tags):
    """Records by section, and the header variables."""
    header = {}
    records = []
    section = None
    current = None
    var = None
    for line, code, value in tags:
        v = value.strip()
        if code == 0:
            current = None
            if v == "SECTION":
                section = ""
                continue
            if v == "ENDSEC":
                section = None
                continue
            if v == "EOF":
                break
            current = Record(line, v, section)
            records.append(current)
            continue
        if code == 2 and section == "":
            section = v
            continue
        if section == "HEADER":
            if code == 9:
                var = v
                header[var] = []
            elif var is not None:
                header[var].append((line, code, value))
            continue
        if current is not None:
            current.tags.append((line, code, value))
    for r in records:
        r.finish()
    return header, records


def check_codes(path):
    problems = []
    try:
        tags = read_tags(path)
    except (OSError, ValueError) as e:
        return ["cannot read the group codes: %s" % e]
    header, records = records_of(tags)

    by_handle = {}
    for r in records:
        if r.handle is None:
            continue
        if r.handle in by_handle:
            problems.append("line %d: %s: handle %s is used twice (also at line %d)"
                            % (r.line, r.name, r.handle, by_handle[r.handle].line))
        else:
            by_handle[r.handle] = r
    seed = header.get("$HANDSEED")
    if seed:
        try:
            seed_value = int(seed[0][2].strip(), 16)
            for r in records:
                if r.handle and int(r.handle, 16) >= seed_value:
                    problems.append("line %d: %s: handle is not below $HANDSEED %s" % (r.line, r.label(), seed[0][2].strip()))
        except ValueError:
            problems.append("$HANDSEED is no handle")
    else:
        problems.append("the header has no $HANDSEED")

    layers = {(r.first(2) or "").upper() for r in records if r.name == "LAYER" and r.section == "TABLES"}
    apps = {(r.first(2) or "").upper() for r in records if r.name == "APPID" and r.section == "TABLES"}

    # Expected owners, from where each record stands.
    expected = {}  # id(record) -> (owner handle or None for "0", why)
    table = None
    block = None
    parent = None  # POLYLINE or INSERT whose parts follow
    model_paper = {}
    for r in records:
        if r.name == "BLOCK_RECORD" and r.section == "TABLES":
            model_paper[r.handle] = (r.first(2) or "").upper()
    first_object = True
    for r in records:
        if r.section == "TABLES":
            if r.name == "TABLE":
                table = r
                expected[id(r)] = (None, "a table is owned by nothing (330 0)")
            elif r.name != "ENDTAB" and table is not None:
                expected[id(r)] = (table.handle, "a table record is owned by its TABLE")
        elif r.section in ("BLOCKS", "ENTITIES"):
            if r.name == "BLOCK":
                block = r
                parent = None
                if r.owner not in model_paper:
                    problems.append("line %d: %s: owner %s is no BLOCK_RECORD" % (r.line, r.label(), r.owner))
                continue
            if r.name in ("VERTEX", "ATTRIB", "SEQEND") and parent is not None:
                expected[id(r)] = (parent.handle, "a part is owned by the %s before it" % parent.name)
                if r.name == "SEQEND":
                    parent = None
                continue
            parent = r if r.name == "POLYLINE" or (r.name == "INSERT" and (r.first(66) or "").strip() == "1") else None
            if r.section == "BLOCKS" and block is not None:
                expected[id(r)] = (block.owner, "an entity of a block is owned by its BLOCK_RECORD")
            elif r.section == "ENTITIES":
                if model_paper.get(r.owner) not in ("*MODEL_SPACE", "*PAPER_SPACE"):
                    problems.append("line %d: %s: owner %s is not the model or paper space block"
                                    % (r.line, r.label(), r.owner))
                elif model_paper.get(r.owner) == "*PAPER_SPACE" and (r.first(67) or "").strip() != "1":
                    problems.append("line %d: %s: in paper space without 67 1" % (r.line, r.label()))
        elif r.section == "OBJECTS":
            if first_object:
                expected[id(r)] = (None, "the root dictionary is owned by nothing (330 0)")
                first_object = False
    by_id = {id(r): r for r in records}
    for r in records:
        if r.section == "OBJECTS" and r.name in ("DICTIONARY", "ACDBDICTIONARYWDFLT"):
            for _line, code, value in r.tags:
                if code in (350, 360) and value.strip() != "0":
                    target = by_handle.get(value.strip().upper())
                    if target is not None:
                        expected[id(target)] = (r.handle, "a dictionary entry is owned by its dictionary")
        xdict = False
        for _line, code, value in r.tags:
            if code == 102:
                xdict = value.strip() == "{ACAD_XDICTIONARY"
            elif code == 360 and xdict:
                target = by_handle.get(value.strip().upper())
                if target is None:
                    problems.append("line %d: %s: extension dictionary %s names no object" % (r.line, r.label(), value.strip()))
                else:
                    expected[id(target)] = (r.handle, "an extension dictionary is owned by its object")

    for r in records:
        if r.section not in ("TABLES", "BLOCKS", "ENTITIES", "OBJECTS") or r.name in ("ENDTAB",):
            continue
        if r.handle is None:
            problems.append("line %d: %s has no handle" % (r.line, r.name))
        want = expected.get(id(r))
        if r.owner is None:
            problems.append("line %d: %s has no owner (330)" % (r.line, r.label()))
            continue
        if r.owner == "0":
            if want is None or want[0] is not None:
                problems.append("line %d: %s: owner 0, but only the tables and the root dictionary have none"
                                % (r.line, r.label()))
            continue
        if r.owner not in by_handle:
            problems.append("line %d: %s: owner %s names no object" % (r.line, r.label(), r.owner))
            continue
        if want is not None and want[0] != r.owner:
            problems.append("line %d: %s: owner %s, expected %s (%s)"
                            % (r.line, r.label(), r.owner, want[0] or "0", want[1]))

    for r in records:
        if r.section in ("BLOCKS", "ENTITIES"):
            layer = r.first(8)
            if layer is not None and layer.upper() not in layers:
                problems.append("line %d: %s: layer %r is not in the LAYER table" % (r.line, r.label(), layer))
        for line, code, value in r.tags:
            if code == 1001 and value.upper() not in apps:
                problems.append("line %d: %s: xdata application %r is not in the APPID table" % (line, r.label(), value))
        if r.name == "LWPOLYLINE":
            count = r.first(90)
            vertices = sum(1 for _l, c, _v in r.tags if c == 10)
            try:
                if count is None or int(count.strip()) != vertices:
                    problems.append("line %d: %s: count 90 is %s but %d vertices follow"
                                    % (r.line, r.label(), count and count.strip(), vertices))
            except ValueError:
                problems.append("line %d: %s: count 90 %r is no number" % (r.line, r.label(), count))
    return problems


def kept_layer_name(entry):
    """A layer name holding a character the editor would not accept (":" in
    "MILL: 1 Tg: -3"): a drawing read from a file keeps its names as that
    file has them, as other programs do, and ezdxf reads such a file; its
    audit names them all the same."""
    from ezdxf.audit import AuditError
    return entry.code == AuditError.INVALID_LAYER_NAME


def check_ezdxf(path):
    import ezdxf
    from ezdxf import recover
    problems = []
    try:
        ezdxf.readfile(path)
    except Exception as e:  # noqa: BLE001 - every failure of the reader is a finding
        problems.append("ezdxf cannot read the file: %s: %s" % (type(e).__name__, e))
        return problems
    try:
        _doc, auditor = recover.readfile(path)
    except Exception as e:  # noqa: BLE001
        problems.append("ezdxf cannot recover the file: %s: %s" % (type(e).__name__, e))
        return problems
    for entry in auditor.errors:
        if kept_layer_name(entry):
            continue
        problems.append("ezdxf audit error %s: %s" % (entry.code, entry.message))
    for entry in auditor.fixes:
        problems.append("ezdxf audit fix %s: %s" % (entry.code, entry.message))
    return problems


def main(argv):
    if len(argv) != 2:
        print("usage: dxfcheck.py FILE.dxf")
        return 2
    path = argv[1]
    try:
        with open(path, "rb"):
            pass
    except OSError as e:
        print("cannot open %s: %s" % (path, e.strerror))
        return 2
    problems = check_ezdxf(path) + check_codes(path)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
