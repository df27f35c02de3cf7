#!/usr/bin/env bash
# qev_pstr on every contour of drawings of 100 and 1,000 separate contours
# of lines and arcs (squares with two rounded corners and an arc side): one
# call on the whole selection, re-cornering each contour (rounded corners
# made sharp, start points found, a start shape at each). The time per path
# must stay flat as the drawing grows; the baseline is the time per path on
# 100 contours.
#
# bench/pstr.sh [COUNT...]     (default 100 1000)
# Times only the call (bench/lisptime.cpp: best of three runs, each on a
# freshly opened drawing; the selection is made in the setup script).
source "$(dirname "$0")/common.sh"
bench_build
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100 1000)

printf '(setvar "CMDECHO" 0)\n(setq ss (ssget "X" (quote ((8 . "CONTOUR")))))\n' > "$WORK/pstr-setup.lsp"
cat > "$WORK/pstr.lsp" <<'LSP'
(qev_pstr ss 2 0 2 0.5 10 1 "N" "0" "A" "Y" 0 2 1 1)
LSP
base=""
for n in "${counts[@]}"; do
  bench_drawing "a$n" "$n" --contours --arcs
  s=$("$BUILD/bench/lisptime" "$WORK/a$n.dxf" "$WORK/pstr-setup.lsp" "$WORK/pstr.lsp" \
        --module "$BUILD/bin/wirekit.so" --repeat 3)
  per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.1f}')" "$s" "$n")
  [ -n "$base" ] || base=$per
  echo "$n contours: $s s for one call, $per us a path; against $base us a path on ${counts[0]}: $(ratio "$per" "$base")"
done
