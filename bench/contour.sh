#!/usr/bin/env bash
# The contour tools on large inputs: qev_key_linearc on one polyline of
# 10,000 and of 100,000 short segments sampled from lines and arcs, and
# qev_linkpolyline on 200 and 2,000 loose lines and arcs (slots of two
# lines and two half circles, apart from each other). The time per segment
# or piece must stay flat as the input grows; the baseline is the time per
# segment or piece of the smaller input.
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
else:
    # Slots 10 long and 4 wide on a grid, each of two lines and two arcs.
    side = math.ceil(math.sqrt(count / 4))
    for i in range(count // 4):
        x, y = 20.0 * (i % side), 10.0 * (i // side)
        msp.add_line((x, y), (x + 10, y))
        msp.add_line((x + 10, y + 4), (x, y + 4))
        msp.add_arc((x + 10, y + 2), 2, -90, 90)
        msp.add_arc((x, y + 2), 2, 90, 270)
doc.saveas(out)
PY
  "$BUILD/bin/dorvane" "$WORK/$name.raw.dxf" -o "$WORK/$name.dxf" -e 1 >/dev/null
  rm -f "$WORK/$name.raw.dxf"
}

printf '(setvar "CMDECHO" 0)\n(setq ss (ssget "X"))\n' > "$WORK/contour-setup.lsp"
printf '(qev_key_linearc ss 0.01 0.05 5 10000 "0" "N")\n' > "$WORK/linearc.lsp"
printf '(qev_linkpolyline ss 0.01)\n' > "$WORK/linkpline.lsp"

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
run_case pieces linkpline.lsp qev_linkpolyline pieces 200 2000
