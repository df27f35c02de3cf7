#!/usr/bin/env bash
# qev_autolay on a blank of 200 edges (lines and arcs round a star, with
# four holes), searched over 180 degrees in 1 degree steps (181 angles),
# laid out 5 times along the strip. Prints the time of the call (the best
# of three runs, each on a fresh drawing) and the time per angle measured.
#
# bench/autolay.sh
source "$(dirname "$0")/common.sh"
bench_build
cmake --build "$BUILD" -j "$JOBS" --target vida >/dev/null

[ -f "$WORK/empty.dxf" ] || "$BUILD/bin/dorvane" -o "$WORK/empty.dxf" -e 1 >/dev/null
# The blank: 200 vertices alternately on radii 50 and 44, every fourth
# segment a flat arc; holes inside. Drawn by the set-up, which is not timed.
cat > "$WORK/autolay-setup.lsp" <<'LSP'
(setvar "CMDECHO" 0)
(setq n 200 i 0 pts nil tau (* 8 (atan 1.0)))
(while (< i n)
  (setq a (/ (* tau i) n) r (if (= (rem i 2) 0) 50.0 44.0))
  (setq pts (cons (list 10 (* r (cos a)) (* r (sin a))) pts))
  (setq pts (cons (cons 42 (if (= (rem i 4) 1) 0.15 0.0)) pts))
  (setq i (1+ i)))
(entmake (append (list '(0 . "LWPOLYLINE") (cons 90 n) '(70 . 1)) (reverse pts)))
(foreach c '((0.0 0.0 10.0) (25.0 0.0 4.0) (-25.0 0.0 4.0) (0.0 25.0 3.0))
  (entmake (list '(0 . "CIRCLE") (list 10 (car c) (cadr c) 0.0) (cons 40 (caddr c)))))
(setq ss (ssget "X"))
LSP
printf '(setq r (qev_autolay ss (list 0 0) 1 180 1 2 0 5))\n(if (null r) (exit))\n' > "$WORK/autolay.lsp"
s=$("$BUILD/bench/lisptime" "$WORK/empty.dxf" "$WORK/autolay-setup.lsp" "$WORK/autolay.lsp" \
      --module "$BUILD/bin/vida.so" --repeat 3)
per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / 181 * 1e3:.2f}')" "$s")
echo "qev_autolay, 200 edges and 4 holes, 181 angles: $s s, $per ms an angle"
