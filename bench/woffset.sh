#!/usr/bin/env bash
# qev_woffset on one closed wavy contour of lines and arcs (bench/genwavy.py:
# teeth whose caps collapse and whose flanks' offsets cross at every tooth)
# of 10,000 and 100,000 segments, offset inward by 0.6. The cost per segment
# must stay flat as the contour grows: the baseline is the time per segment
# at the first size. For scale: the best open polyline-offset library
# publishes about 0.9 us a segment for arc polylines, growing linearly.
#
# bench/woffset.sh [SEGMENTS...]     (default 10000 100000)
# Times only the call (bench/lisptime.cpp: best of three runs, each on a
# freshly opened drawing).
source "$(dirname "$0")/common.sh"
bench_build
cmake --build "$BUILD" -j "$JOBS" --target cutshape >/dev/null
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000)

cat > "$WORK/woffset-setup.lsp" <<'LSP'
(entmake '((0 . "LAYER") (2 . "OFF") (70 . 0)))
(setq e (entlast))
LSP
cat > "$WORK/woffset.lsp" <<'LSP'
(qev_woffset (ssname (ssget "X" '((0 . "LWPOLYLINE") (8 . "0"))) 0) -0.6 "OFF" "N")
LSP
base=""
for n in "${counts[@]}"; do
  if [ ! -f "$WORK/wavy$n.dxf" ]; then
    $PY "$ROOT/bench/genwavy.py" "$n" "$WORK/wavy$n.raw.dxf" 2>/dev/null
    "$BUILD/bin/dorvane" "$WORK/wavy$n.raw.dxf" -o "$WORK/wavy$n.dxf" -e 1 >/dev/null
    rm -f "$WORK/wavy$n.raw.dxf"
  fi
  s=$("$BUILD/bench/lisptime" "$WORK/wavy$n.dxf" "$WORK/woffset-setup.lsp" "$WORK/woffset.lsp" \
        --module "$BUILD/bin/cutshape.so" --repeat 3)
  per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.2f}')" "$s" "$n")
  [ -n "$base" ] || base=$per
  echo "$n segments: $s s, $per us a segment; against $base us a segment at ${counts[0]}: $(ratio "$per" "$base")"
done
