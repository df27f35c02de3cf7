#!/usr/bin/env bash
# (ssget "X") with a type filter and with a layer filter on 100,000
# entities of four classes on four layers (bench/gendxf.py), against the
# unfiltered (ssget "X") of the same drawing, the baseline run beside it
# (target: within 2x); and the type filter on a drawing of one
# lightweight polyline of 100,000 vertices. Each selection is made 20
# times in the timed file; best of three runs (bench/lisptime.cpp).
#
# bench/ssfilter.sh [COUNT]     (default 100000)
source "$(dirname "$0")/common.sh"
bench_build
n=${1:-100000}
bench_drawing "e$n" "$n"
: > "$WORK/ssfilter-setup.lsp"
timed() {
  printf '(repeat 20 (setq ss (ssget "X" %s)))\n' "$1" > "$WORK/ssfilter.lsp"
  "$BUILD/bench/lisptime" "$2" "$WORK/ssfilter-setup.lsp" "$WORK/ssfilter.lsp" --repeat 3
}
all=$(timed "" "$WORK/e$n.dxf")
type=$(timed "'((0 . \"LWPOLYLINE\"))" "$WORK/e$n.dxf")
layer=$(timed "'((8 . \"HOLES\"))" "$WORK/e$n.dxf")
both=$(timed "'((-4 . \"<OR\") (0 . \"CIRCLE\") (8 . \"C*\") (-4 . \"OR>\"))" "$WORK/e$n.dxf")
echo "$n entities, 20 selections each: unfiltered $all s; type filter $type s (ratio $(ratio "$type" "$all"));" \
  "layer filter $layer s (ratio $(ratio "$layer" "$all")); type or layer $both s (ratio $(ratio "$both" "$all")); target <= 2"

# One polyline of many vertices: a filter on its type reads no vertex.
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
pall=$(timed "" "$WORK/lwpoly$n.dxf")
ptype=$(timed "'((0 . \"LWPOLYLINE\"))" "$WORK/lwpoly$n.dxf")
echo "one polyline of $n vertices, 20 selections each: unfiltered $pall s; type filter $ptype s"
