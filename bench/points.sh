#!/usr/bin/env bash
# Wirekit's selection and point tools on drawings of 5,000 and 50,000 mixed
# entities (lines, circles, arcs and polylines with bulges): qev_sslbush
# with every entity a candidate in the boundary's box, qev_xyaxis and
# qev_key_wtblr on the whole drawing. Prints, for each, the wall and CPU
# time of one call and the CPU time per entity; qev_key_wtblr, one pass
# over the same entities, is the baseline the others are set against; and
# the growth of each from one size to the next.
#
# bench/points.sh [COUNT...]     (default 5000 50000)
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
