#!/usr/bin/env bash
# Wirekit's selection and point tools on drawings of 5,000 and 50,000 mixed
# entities (lines, circles, arcs and polylines with bulges): qev_sslbush
# with every entity a candidate in the boundary's box, qev_xyaxis and
# qev_key_wtblr on the whole drawing. Prints, for each, the wall and CPU
# time of one call and the CPU time per entity; qev_key_wtblr, one pass
# over the same entities, is the baseline the others are set against; and
# the growth of each from one size to the next. Then qev_xyaxis along X on
# long runs of near-ties: circles 0.0009 apart along X (every point within
# the 0.001 of a level of the next, so the whole run is one block that
# spans far more than that), made in ascending order and in descending
# order, with the CPU time per point and the growth from one size to the
# next: ascending, the sort swaps nothing and grows as n log n; descending,
# it swaps at every other point of every pass, and grows with the square of
# the run (the bound wirekit/tools/axisorder.cpp describes).
#
# bench/points.sh [COUNT...]     (default 5000 50000)
# POINTS_TIES="N..." sets the near-tie runs' sizes (default 20000 80000
# 160000).
# Times only the calls (bench/lisptime.cpp: best of three runs, each on a
# freshly opened drawing).
source "$(dirname "$0")/common.sh"
bench_build
if [ $# -eq 0 ]; then set -- 5000 50000; fi
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"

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
declare -A prev
for n in "$@"; do
  bench_drawing "mix$n" "$n"
  declare -A cpu
  for job in "wtblr:(qev_key_wtblr all)" "xyaxis:(qev_xyaxis all \"Y\" 0 0)" "sslbush:(setq r (qev_sslbush b \"*\"))"; do
    name=${job%%:*}
    echo "${job#*:}" > "$WORK/points-$name.lsp"
    read -r wall c < <("$BUILD/bench/lisptime" "$WORK/mix$n.dxf" "$WORK/points-setup.lsp" "$WORK/points-$name.lsp" \
        --module "$BUILD/bin/wirekit.so" --repeat 3 --cpu 1)
    cpu[$name]=$c
    per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.2f}')" "$c" "$n")
    line="qev_$name on $n entities: $wall s (CPU $c s), $per us an entity"
    if [ "$name" != wtblr ]; then line="$line; $(ratio "$c" "${cpu[wtblr]}") times qev_key_wtblr (CPU)"; fi
    if [ -n "${prev[$name]:-}" ]; then line="$line; x$(ratio "$c" "${prev[$name]}") the size before"; fi
    echo "$line"
    prev[$name]=$c
  done
  unset cpu
done

# The near-tie runs: an empty drawing, the circles made by the set-up.
bench_drawing empty 0
for order in ascending descending; do
  unset prev
  declare -A prev
  for n in ${POINTS_TIES:-20000 80000 160000}; do
    if [ $order = ascending ]; then at="(* 0.0009 i)"; else at="(* 0.0009 (- $n 1 i))"; fi
    printf '(setq i 0)\n(repeat %d (entmake (list (quote (0 . "CIRCLE")) (list 10 %s 0.0 0.0) (quote (40 . 0.0004)))) (setq i (1+ i)))\n' \
      "$n" "$at" > "$WORK/points-ties-setup.lsp"
    echo '(qev_xyaxis (ssget "X") "X" 0 0)' > "$WORK/points-ties.lsp"
    read -r wall c < <("$BUILD/bench/lisptime" "$WORK/empty.dxf" "$WORK/points-ties-setup.lsp" "$WORK/points-ties.lsp" \
        --module "$BUILD/bin/wirekit.so" --repeat 3 --cpu 1)
    per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.2f}')" "$c" "$n")
    line="qev_xyaxis on $n circles 0.0009 apart along X, made in $order order: $wall s (CPU $c s), $per us a point"
    if [ -n "${prev[x]:-}" ]; then line="$line; x$(ratio "$c" "${prev[x]}") the size before"; fi
    echo "$line"
    prev[x]=$c
  done
done
