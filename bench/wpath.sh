#!/usr/bin/env bash
# qev_wpath once per contour on drawings of 100, 1,000 and 10,000 separate
# square contours: the time per call must stay flat as the drawing grows
# (a pick costs what it finds, not the drawing's size). The baseline is
# the time per call on 100 contours.
#
# bench/wpath.sh [COUNT...]     (default 100 1000 10000)
# Times only the calls (bench/lisptime.cpp: best of three runs, each on a
# freshly opened drawing).
source "$(dirname "$0")/common.sh"
bench_build
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100 1000 10000)

printf '(setvar "CMDECHO" 0)\n(setvar "PICKBOX" 0)\n' > "$WORK/wpath-setup.lsp"
base=""
for n in "${counts[@]}"; do
  bench_drawing "c$n" "$n" --contours
  side=$($PY -c "import math, sys; print(math.ceil(math.sqrt(int(sys.argv[1]))))" "$n")
  # The cut-in point: the middle of each square's bottom edge (see gendxf.py).
  cat > "$WORK/wpath-$n.lsp" <<LSP
(setq side $side i 0 n $n)
(while (< i n)
  (setq x (* 20.0 (rem i side)) y (* 20.0 (/ i side)))
  (qev_wpath (list (+ x 5.0) y) (list (+ x 5.0) y) 0 0 "O" "N" "N" "WIR" "N" 3.0)
  (setq i (1+ i)))
LSP
  s=$("$BUILD/bench/lisptime" "$WORK/c$n.dxf" "$WORK/wpath-setup.lsp" "$WORK/wpath-$n.lsp" \
        --module "$BUILD/bin/wirekit.so" --repeat 3)
  per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.1f}')" "$s" "$n")
  [ -n "$base" ] || base=$per
  echo "$n contours: $s s for $n calls, $per us a call; against $base us a call on ${counts[0]}: $(ratio "$per" "$base")"
done
