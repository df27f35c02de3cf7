#!/usr/bin/env bash
# The spline conversion and the stepped outlines on inputs that make many
# points: their inner loops (a sample, a vertex test, a listed vertex) poll
# the user's break and count against what one call may make, so these are
# the figures that show what that costs.
# - qev_spline on 20 cubic splines about 5,000 long (sampled one point a
#   unit, 100,060 samples in all, then thinned to 0.01);
# - qev_spop pattern S on 400 lines of 1,000 (steps of 1: 800,800 vertices
#   listed a call), five calls;
# - qev_spop pattern C on 400 polylines of four segments of 250 (the same
#   steps, carried from segment to segment: 800,400 vertices), five calls.
# For each it prints the time (wall, and the process's CPU time) and the
# CPU time per sample or listed vertex, with the machine's processor:
# absolute figures, to be set beside a run of the same script on another
# tree on the same machine.
#
# bench/spline.sh
# Times only the call (bench/lisptime.cpp: best of five runs, each on a
# freshly opened drawing).
source "$(dirname "$0")/common.sh"
bench_build
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
echo "machine: ${cpu:-unknown processor}, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

if [ ! -f "$WORK/splines20.dxf" ]; then
  $PY - "$WORK/splines20.raw.dxf" <<'PY'
import sys
import ezdxf
doc = ezdxf.new()
msp = doc.modelspace()
for i in range(20):
    y = 300.0 * i
    msp.add_open_spline([(0, y), (1500, y + 100), (3500, y - 100), (5000, y)], degree=3)
doc.saveas(sys.argv[1])
PY
  "$BUILD/bin/dorvane" "$WORK/splines20.raw.dxf" -o "$WORK/splines20.dxf" -e 1 >/dev/null
  rm -f "$WORK/splines20.raw.dxf"
fi

printf '(setvar "CMDECHO" 0)\n(setq ss (ssget "X"))\n' > "$WORK/spline-setup.lsp"
printf '(qev_spline ss 8 0.01 "0" "N")\n' > "$WORK/spline.lsp"
# The lines and polylines are made by the set-up, far from the splines.
cat > "$WORK/spop-lines.lsp" <<'LSP'
(setvar "CMDECHO" 0)
(setq ss (ssadd) i 0)
(repeat 400
  (entmake (list '(0 . "LINE") (list 10 0.0 (- -100.0 (* 5 i)) 0.0) (list 11 1000.0 (- -100.0 (* 5 i)) 0.0)))
  (setq ss (ssadd (entlast) ss) i (1+ i)))
LSP
cat > "$WORK/spop-plines.lsp" <<'LSP'
(setvar "CMDECHO" 0)
(setq ss (ssadd) i 0)
(repeat 400
  (setq y (- -100.0 (* 5 i)))
  (entmake (list '(0 . "LWPOLYLINE") '(100 . "AcDbEntity") '(100 . "AcDbPolyline") '(90 . 5) '(70 . 0)
                 (list 10 0.0 y) (list 10 250.0 y) (list 10 500.0 y) (list 10 750.0 y) (list 10 1000.0 y)))
  (setq ss (ssadd (entlast) ss) i (1+ i)))
LSP
printf '(repeat 5 (qev_spop ss 1 0.5 "0" "N" 1 "S"))\n' > "$WORK/spop-s.lsp"
printf '(repeat 5 (qev_spop ss 1 0.5 "0" "N" 1 "C"))\n' > "$WORK/spop-c.lsp"

run_case() {  # LABEL SETUP SCRIPT UNITS UNIT
  local label=$1 setup=$2 script=$3 units=$4 unit=$5
  read -r s c < <("$BUILD/bench/lisptime" "$WORK/splines20.dxf" "$WORK/$setup" "$WORK/$script" \
        --module "$BUILD/bin/wirekit.so" --repeat 5 --cpu 1)
  per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e9:.1f}')" "$c" "$units")
  echo "$label: $s s wall, $c s CPU, $per ns CPU a $unit"
}
run_case "qev_spline, 20 splines about 5,000 long" spline-setup.lsp spline.lsp 100060 sample
run_case "qev_spop S five times, 400 lines of 1,000" spop-lines.lsp spop-s.lsp 4004000 vertex
run_case "qev_spop C five times, 400 polylines of 4 x 250" spop-plines.lsp spop-c.lsp 4002000 vertex
