#!/usr/bin/env bash
# Filtered (ssget "X") against the unfiltered (ssget "X") of the same
# drawing, the baseline run beside it (target: within 2x):
# - a type and a layer filter together, ((0 . "CIRCLE") (8 . "A")), on
#   100,000 entities half of which are circles on layer A (a quarter lines
#   on A, a quarter circles on B);
# - a type filter, a layer filter and an OR of a type and a layer pattern
#   on 100,000 entities of four classes on four layers (bench/gendxf.py);
# - the type filter on a drawing of one lightweight polyline of 100,000
#   vertices (a filter on its type reads no vertex).
# Each selection is made 20 times in the timed file; wall and CPU time,
# best of five runs (bench/lisptime.cpp); the ratios are of the CPU times,
# which the machine's other load disturbs least.
#
# bench/ssfilter.sh [COUNT]     (default 100000)
source "$(dirname "$0")/common.sh"
bench_build
n=${1:-100000}
bench_drawing "e$n" "$n"
if [ ! -f "$WORK/circlesA$n.dxf" ]; then
  $PY - "$n" "$WORK/circlesA$n.raw.dxf" <<'PY'
import sys
n, out = int(sys.argv[1]), sys.argv[2]
with open(out, "w") as f:
    f.write("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n")
    for name in ("A", "B"):
        f.write("0\nLAYER\n2\n%s\n70\n0\n62\n7\n6\nContinuous\n" % name)
    f.write("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n")
    for i in range(n):
        x, y = float(i % 1000), float(i // 1000)
        if i % 4 == 2:
            f.write("0\nLINE\n8\nA\n10\n%r\n20\n%r\n30\n0.0\n11\n%r\n21\n%r\n31\n0.0\n" % (x, y, x + 0.5, y))
        else:
            f.write("0\nCIRCLE\n8\n%s\n10\n%r\n20\n%r\n30\n0.0\n40\n0.25\n" % ("B" if i % 4 == 3 else "A", x, y))
    f.write("0\nENDSEC\n0\nEOF\n")
PY
  "$BUILD/bin/dorvane" "$WORK/circlesA$n.raw.dxf" -o "$WORK/circlesA$n.dxf" -e 1 >/dev/null
  rm -f "$WORK/circlesA$n.raw.dxf"
fi
: > "$WORK/ssfilter-setup.lsp"
timed() {  # FILTER DRAWING: "WALL CPU"
  printf '(repeat 20 (setq ss (ssget "X" %s)))\n' "$1" > "$WORK/ssfilter.lsp"
  "$BUILD/bench/lisptime" "$2" "$WORK/ssfilter-setup.lsp" "$WORK/ssfilter.lsp" --repeat 5 --cpu 1
}
both() {  # WALL CPU against BASEWALL BASECPU
  echo "$1 s wall, $2 s CPU (ratio $(ratio "$2" "$4") CPU, $(ratio "$1" "$3") wall)"
}

read -r aw ac < <(timed "" "$WORK/circlesA$n.dxf")
read -r cw cc < <(timed "'((0 . \"CIRCLE\") (8 . \"A\"))" "$WORK/circlesA$n.dxf")
echo "$n entities, half of them circles on layer A, 20 selections each: unfiltered $aw s wall, $ac s CPU;" \
  "circles on A: $(both "$cw" "$cc" "$aw" "$ac"); target <= 2"

read -r aw ac < <(timed "" "$WORK/e$n.dxf")
read -r tw tc < <(timed "'((0 . \"LWPOLYLINE\"))" "$WORK/e$n.dxf")
read -r lw lc < <(timed "'((8 . \"HOLES\"))" "$WORK/e$n.dxf")
read -r ow oc < <(timed "'((-4 . \"<OR\") (0 . \"CIRCLE\") (8 . \"C*\") (-4 . \"OR>\"))" "$WORK/e$n.dxf")
echo "$n entities of four classes on four layers, 20 selections each: unfiltered $aw s wall, $ac s CPU;" \
  "type filter $(both "$tw" "$tc" "$aw" "$ac"); layer filter $(both "$lw" "$lc" "$aw" "$ac");" \
  "type or layer $(both "$ow" "$oc" "$aw" "$ac"); target <= 2"

# One polyline of many vertices.
if [ ! -f "$WORK/lwpoly$n.dxf" ]; then
  $PY - "$n" "$WORK/lwpoly$n.raw.dxf" <<'PY'
import sys
n, out = int(sys.argv[1]), sys.argv[2]
with open(out, "w") as f:
    f.write("0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n%d\n70\n0\n" % n)
    for i in range(n):
        f.write("10\n%d.0\n20\n%d.0\n" % (i, i % 7))
    f.write("0\nENDSEC\n0\nEOF\n")
PY
  "$BUILD/bin/dorvane" "$WORK/lwpoly$n.raw.dxf" -o "$WORK/lwpoly$n.dxf" -e 1 >/dev/null
  rm -f "$WORK/lwpoly$n.raw.dxf"
fi
read -r pw pc < <(timed "" "$WORK/lwpoly$n.dxf")
read -r qw qc < <(timed "'((0 . \"LWPOLYLINE\"))" "$WORK/lwpoly$n.dxf")
echo "one polyline of $n vertices, 20 selections each: unfiltered $pw s wall; type filter $qw s wall"
