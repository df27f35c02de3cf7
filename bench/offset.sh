#!/usr/bin/env bash
# The two polyline offsets on one closed wavy contour of lines and arcs
# (bench/genwavy.py: teeth whose caps collapse and whose flanks' offsets
# cross at every tooth), offset inward by 0.6:
# - OFFSET, as the command (one offset towards a point inside the band);
# - OFFSET through qev_op_offset (Wirekit's offset copy: a trial offset
#   that finds the side, then the offset itself, so two offsets a call);
# - qev_woffset (Cutshape's offset onto a layer).
# For each size it prints the time (wall, and the process's CPU time) and
# the CPU time per source segment, with the machine's processor: absolute
# figures, for a reader to set beside other programs timed on the same kind
# of machine. The baseline run beside them is the first size: the growth of
# the time a segment against it (1.00 is linear).
#
# bench/offset.sh [SEGMENTS...]     (default 1000 10000 100000)
# Times only the call (bench/lisptime.cpp: best of five runs, each on a
# freshly opened drawing).
source "$(dirname "$0")/common.sh"
bench_build
cmake --build "$BUILD" -j "$JOBS" --target cutshape >/dev/null
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 10000 100000)
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
echo "machine: ${cpu:-unknown processor}, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

cat > "$WORK/offset-setup.lsp" <<'LSP'
(entmake '((0 . "LAYER") (2 . "OFF") (70 . 0)))
(setq e (ssname (ssget "X" '((0 . "LWPOLYLINE") (8 . "0"))) 0))
(setvar "CMDECHO" 0)
LSP
echo '(command "OFFSET" 0.6 e (list 2.0 -5.0) "")' > "$WORK/offset-cmd.lsp"
echo '(qev_op_offset e -0.6 nil "OFF" "N" "N")' > "$WORK/offset-op.lsp"
echo '(qev_woffset e -0.6 "OFF" "N")' > "$WORK/offset-w.lsp"

run_case() {  # LABEL SCRIPT MODULE
  local label=$1 script=$2 module=$3 base=""
  for n in "${counts[@]}"; do
    if [ ! -f "$WORK/wavy$n.dxf" ]; then
      $PY "$ROOT/bench/genwavy.py" "$n" "$WORK/wavy$n.raw.dxf" 2>/dev/null
      "$BUILD/bin/dorvane" "$WORK/wavy$n.raw.dxf" -o "$WORK/wavy$n.dxf" -e 1 >/dev/null
      rm -f "$WORK/wavy$n.raw.dxf"
    fi
    read -r s c < <("$BUILD/bench/lisptime" "$WORK/wavy$n.dxf" "$WORK/offset-setup.lsp" "$WORK/$script" \
          --module "$BUILD/bin/$module.so" --repeat 5 --cpu 1)
    per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.3f}')" "$c" "$n")
    [ -n "$base" ] || base=$per
    echo "$label, $n segments: $s s wall, $c s CPU, $per us CPU a segment; growth against ${counts[0]}:" \
         "$(ratio "$per" "$base")"
  done
}
[ -n "${SKIP_OP:-}" ] || run_case "OFFSET (the command)" offset-cmd.lsp wirekit
[ -n "${SKIP_OP:-}" ] || run_case "OFFSET (qev_op_offset, two offsets)" offset-op.lsp wirekit
run_case "qev_woffset" offset-w.lsp cutshape
