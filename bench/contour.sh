#!/usr/bin/env bash
# The contour tools on large inputs: qev_key_linearc on one polyline of
# 10,000 and of 100,000 short segments sampled from lines and arcs. The
# time per segment must stay flat as the input grows; the baseline is the
# time per segment of the smaller input. (qev_linkpolyline has its own,
# bench/linkpline.sh.)
#
# bench/contour.sh
# Times only the calls (bench/lisptime.cpp: best of three runs, each on a
# freshly opened drawing).
source "$(dirname "$0")/common.sh"
bench_build

# contour_drawing NAME KIND COUNT: the drawing, written by ezdxf and saved
# once by dorvane.
contour_drawing() {
  local name=$1 kind=$2 count=$3
  [ -f "$WORK/$name.dxf" ] && return
  $PY - "$kind" "$count" "$WORK/$name.raw.dxf" <<'PY'
import math, sys
import ezdxf
kind, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
doc = ezdxf.new()
msp = doc.modelspace()
if kind == "samples":
    # Runs of 20 collinear steps of 0.5 then a quarter circle of radius 10
    # in 32 chords, turning left and right in turn, until count segments.
    pts, x, y, heading, left = [(0.0, 0.0)], 0.0, 0.0, 0.0, True
    while len(pts) <= count:
        for _ in range(20):
            x += 0.5 * math.cos(heading); y += 0.5 * math.sin(heading); pts.append((x, y))
        side = 1 if left else -1
        cx, cy = x - side * 10 * math.sin(heading), y + side * 10 * math.cos(heading)
        a0 = math.atan2(y - cy, x - cx)
        for k in range(1, 33):
            a = a0 + side * (math.pi / 2) * k / 32
            pts.append((cx + 10 * math.cos(a), cy + 10 * math.sin(a)))
        x, y = pts[-1]
        heading += side * math.pi / 2
        left = not left
    msp.add_lwpolyline(pts[: count + 1])
doc.saveas(out)
PY
  "$BUILD/bin/dorvane" "$WORK/$name.raw.dxf" -o "$WORK/$name.dxf" -e 1 >/dev/null
  rm -f "$WORK/$name.raw.dxf"
}

printf '(setvar "CMDECHO" 0)\n(setq ss (ssget "X"))\n' > "$WORK/contour-setup.lsp"
printf '(qev_key_linearc ss 0.01 0.05 5 10000 "0" "N")\n' > "$WORK/linearc.lsp"

run_case() {  # KIND SCRIPT LABEL UNIT COUNT...
  local kind=$1 script=$2 label=$3 unit=$4 base=""
  shift 4
  for n in "$@"; do
    contour_drawing "$kind$n" "$kind" "$n"
    s=$("$BUILD/bench/lisptime" "$WORK/$kind$n.dxf" "$WORK/contour-setup.lsp" "$WORK/$script" \
          --module "$BUILD/bin/wirekit.so" --repeat 3)
    per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.2f}')" "$s" "$n")
    [ -n "$base" ] || base=$per
    echo "$label, $n $unit: $s s, $per us each; against $base us each on $1: $(ratio "$per" "$base")"
  done
}
run_case samples linearc.lsp qev_key_linearc segments 10000 100000
