#!/usr/bin/python3
"""Runs the main job's customer scene through dorvane and checks what it made.

In a temporary folder holding a copy of examples/customer.dxf and
examples/nc/, as scripts/demo.sh runs it:

    dorvane customer.dxf -f examples/customer.lsp -o customer-out.dxf

then plots the saved plate once more from a copy whose page setup names
"Dorvane PDF". Checks that the transcript shows no LISP error or refused
argument; that the part's loose pieces became one closed polyline and the
duplicates went; that the part got a wire path from its start point, clockwise
along its contour, and each dowel hole one; that the back-plot of
examples/nc/customer.nc lies on the part's path; that both plot files were
written; and that the saved drawing passes tools/dxfcheck.py.

Usage:
    scripts/customer_scene.py --dorvane build/asan/bin/dorvane [--source DIR]
Exit status 0 when every check passed, 1 otherwise.
"""

import argparse
import math
import pathlib
import shutil
import subprocess
import sys
import tempfile

import ezdxf

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from doc_examples import FAILURES  # noqa: E402  the transcript faults the reference's examples check

TOL = 1e-6
PART_START = (80.0, 30.0)


def run(cmd, cwd):
    done = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=600)
    out = done.stdout + done.stderr
    faults = [what for what, pattern in FAILURES if pattern.search(out)]
    if done.returncode != 0 or faults:
        raise AssertionError(f"{' '.join(map(str, cmd))}: status {done.returncode} {faults}\n{out}")
    return out


def on_segment(p, a, b, bulge):
    """Whether point p lies on the polyline segment from a to b."""
    if abs(bulge) < TOL:
        cross = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])
        length = math.dist(a, b)
        t = ((p[0] - a[0]) * (b[0] - a[0]) + (p[1] - a[1]) * (b[1] - a[1])) / (length * length)
        return abs(cross) / length < 1e-4 and -TOL <= t <= 1 + TOL
    centre, _, _, radius = ezdxf.math.bulge_to_arc(a, b, bulge)
    return abs(math.dist(p, centre) - radius) < 1e-4


def on_path(p, vertices):
    return any(
        on_segment(p, vertices[i][:2], vertices[i + 1][:2], vertices[i][4]) for i in range(len(vertices) - 1)
    )


def check(dorvane, source, work):
    shutil.copy(source / "examples" / "customer.dxf", work / "customer.dxf")
    shutil.copytree(source / "examples" / "nc", work / "examples" / "nc")
    before = ezdxf.readfile(work / "customer.dxf").modelspace()
    pieces_before = len(before.query('*[layer=="PART" | layer=="HOLES"]'))

    out = run([dorvane, "customer.dxf", "-f", source / "examples" / "customer.lsp", "-o", "customer-out.dxf"], work)
    assert f"pieces on PART and HOLES: {pieces_before} before cleaning" in out, out
    assert "polylines joined: 1, 1 closed" in out, out
    assert "wire paths made: 3" in out, out

    msp = ezdxf.readfile(work / "customer-out.dxf").modelspace()
    contours = msp.query('LWPOLYLINE[layer=="PART"]')
    assert len(contours) == 1 and contours[0].closed, "the part is not one closed polyline"
    assert len(msp.query('LINE ARC[layer=="PART"]')) == 0, "loose pieces of the part were left"
    assert len(msp.query('CIRCLE[layer=="HOLES"]')) == 2, "the doubled dowel hole was not erased"

    paths = msp.query('LWPOLYLINE[layer=="WIR"]')
    assert len(paths) == 3, f"{len(paths)} wire paths"
    part_paths = [p for p in paths if math.dist(p[0][:2], PART_START) < TOL]
    assert len(part_paths) == 1, "no wire path from the part's start point"
    part = list(part_paths[0].get_points("xyseb"))
    assert len(part) >= 10, f"the part's path has {len(part)} vertices"
    clockwise = ezdxf.math.has_clockwise_orientation([v[:2] for v in part[1:]])
    assert clockwise, "the part's path does not run clockwise"

    # The back-plot of the part's program lies on the part's path.
    moves = msp.query('LINE ARC[layer=="NC"]')
    assert len(moves) >= 10, f"{len(moves)} NC moves drawn"
    for move in moves:
        if move.dxftype() == "LINE":
            ends = [move.dxf.start, move.dxf.end]
        else:
            ends = [move.start_point, move.end_point]
        for end in ends:
            assert on_path((end.x, end.y), part), f"NC move end {end} off the part's path"

    text = (work / "customer-out.dxf").read_text()
    (work / "customer-pdf.dxf").write_text(text.replace("\nDorvane PNG\n", "\nDorvane PDF\n"))
    run([dorvane, "customer-pdf.dxf", "-e", '(qev_plot "A4" (quote (-5 -5)) (quote (165 105)) 0 "Y")'], work)
    png = (work / "customer-Model.png").read_bytes()
    pdf = (work / "customer-pdf-Model.pdf").read_bytes()
    assert png.startswith(b"\x89PNG\r\n\x1a\n"), "no PNG plot"
    assert pdf.startswith(b"%PDF-"), "no PDF plot"

    subprocess.run([sys.executable, source / "tools" / "dxfcheck.py", work / "customer-out.dxf"], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dorvane", required=True, type=pathlib.Path)
    parser.add_argument("--source", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        try:
            check(args.dorvane.resolve(), args.source.resolve(), pathlib.Path(tmp))
        except (AssertionError, subprocess.CalledProcessError) as e:
            print(f"customer scene: {e}")
            return 1
    print("customer scene: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
