#!/usr/bin/python3
"""Builds a drawing with a preview picture, or prints the preview of one.

Usage: /usr/bin/python3 tools/make_thumbnail_fixture.py make OUT.dxf
       /usr/bin/python3 tools/make_thumbnail_fixture.py show FILE.dxf ...

make writes an R2000 drawing (ezdxf: one LINE (0,0)-(10,5)) with a
THUMBNAILIMAGE section after OBJECTS: 90 the byte count, then the picture
in 310 groups of 32 bytes, so that it takes several. The picture is a
device-independent bitmap of 5 x 3 pixels, 8 bits a pixel with a colour
table of 4 entries (biClrUsed 4), bottom-up, rows of 5 bytes padded to 8:
40 + 16 + 24 = 80 bytes.

show prints, for each file, ezdxf's low-level reading of its
THUMBNAILIMAGE section: "FILE: N BYTES HEX" (N the 90 value, HEX the 310
data joined), or "FILE: none".
"""
import io
import struct
import sys

import ezdxf
from ezdxf.lldxf.loader import load_dxf_structure
from ezdxf.lldxf.tagger import ascii_tags_loader


def picture():
    width, height, colours = 5, 3, 4
    stride = (width * 8 + 31) // 32 * 4
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, stride * height, 2835, 2835, colours, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in
                     [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 0, 255)])
    rows = b""
    for y in range(height):
        row = bytes((x + y) % colours for x in range(width))
        rows += row + b"\0" * (stride - width)
    return header + table + rows


def make(path):
    doc = ezdxf.new("R2000")
    doc.modelspace().add_line((0, 0), (10, 5))
    out = io.StringIO()
    doc.write(out)
    text = out.getvalue()
    data = picture()
    section = "  0\nSECTION\n  2\nTHUMBNAILIMAGE\n 90\n%d\n" % len(data)
    for k in range(0, len(data), 32):
        section += "310\n%s\n" % data[k:k + 32].hex().upper()
    section += "  0\nENDSEC\n"
    end = text.rindex("  0\nEOF")
    with open(path, "w", newline="\n") as f:
        f.write(text[:end] + section + text[end:])


def show(path):
    with open(path, "rt", encoding="utf-8", errors="replace") as f:
        sections = load_dxf_structure(ascii_tags_loader(f))
    if "THUMBNAILIMAGE" not in sections:
        return "none"
    tags = [t for entity in sections["THUMBNAILIMAGE"] for t in entity]
    count = [t.value for t in tags if t.code == 90]
    data = "".join(t.value for t in tags if t.code == 310)
    return "%s %s" % (int(count[0]) if count else "-", data.upper())


def main(argv):
    if len(argv) == 3 and argv[1] == "make":
        make(argv[2])
        return 0
    if len(argv) >= 3 and argv[1] == "show":
        for path in argv[2:]:
            print("%s: %s" % (path, show(path)))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
