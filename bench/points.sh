#!/usr/bin/env bash
# Wirekit's selection and point tools on a drawing of 5,000 mixed entities
# (lines, circles, arcs and polylines with bulges): qev_sslbush with every
# entity a candidate in the boundary's box, qev_xyaxis and qev_key_wtblr on
# the whole drawing. Prints the time of one call and the time per entity.
#
# bench/points.sh [COUNT]     (default 5000)
# Times only the calls (bench/lisptime.cpp: best of three runs, each on a
# freshly opened drawing).
source "$(dirname "$0")/common.sh"
bench_build
n=${1:-5000}
bench_drawing "mix$n" "$n"

# The boundary: a closed polyline 1 unit outside the box of everything.
cat > "$WORK/points-setup.lsp" <<'LSP'
(setq all (ssget "X")
      box (qev_key_wtblr all)
      lo (nth 8 box) hi (nth 9 box)
      x1 (- (car lo) 1) y1 (- (cadr lo) 1) x2 (+ (car hi) 1) y2 (+ (cadr hi) 1))
(entmake (list '(0 . "LWPOLYLINE") '(100 . "AcDbEntity") '(8 . "0") '(100 . "AcDbPolyline") '(90 . 4) '(70 . 1)
               (list 10 x1 y1) (list 10 x2 y1) (list 10 x2 y2) (list 10 x1 y2)))
(setq b (entlast))
LSP
for job in "sslbush:(setq r (qev_sslbush b \"*\"))" "xyaxis:(qev_xyaxis all \"Y\" 0 0)" "wtblr:(qev_key_wtblr all)"; do
  name=${job%%:*}
  echo "${job#*:}" > "$WORK/points-$name.lsp"
  s=$("$BUILD/bench/lisptime" "$WORK/mix$n.dxf" "$WORK/points-setup.lsp" "$WORK/points-$name.lsp" \
        --module "$BUILD/bin/wirekit.so" --repeat 3)
  per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.1f}')" "$s" "$n")
  echo "qev_$name on $n entities: $s s, $per us an entity"
done
