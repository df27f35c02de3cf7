#!/usr/bin/env bash
# qev_ijoin on 1,000,000 shuffled LINE and ARC pieces in random directions
# forming 10,000 closed slots (bench/genjoin.py), against a plain hash join
# of the same end points (bench/hashjoin.cpp); target: within 2x. Also
# checks that 10,000 closed polylines come out.
#
# bench/join.sh [CONTOURS]   (default 10000)
# Times only the call (bench/lisptime.cpp: best of three runs, each on a
# freshly opened drawing), wall and CPU, against the best of three runs of
# the hash join; the ratio is of the CPU times, which the machine's other
# load disturbs least.
source "$(dirname "$0")/common.sh"
bench_build
cmake --build "$BUILD" -j "$JOBS" --target adsgeo >/dev/null
CONTOURS=${1:-10000}
g++ -O2 -std=c++20 -I"$ROOT/bench" -o "$BUILD/bench/hashjoin" "$ROOT/bench/hashjoin.cpp"
if [ ! -f "$WORK/join$CONTOURS.dxf" ]; then
  $PY "$ROOT/bench/genjoin.py" "$CONTOURS" "$WORK/join$CONTOURS.raw.dxf" "$WORK/join$CONTOURS.txt"
  "$BUILD/bin/dorvane" "$WORK/join$CONTOURS.raw.dxf" -o "$WORK/join$CONTOURS.dxf" -e 1 >/dev/null
  rm -f "$WORK/join$CONTOURS.raw.dxf"
fi
printf '(setvar "CMDECHO" 0)\n(setq ss (ssget "X"))\n' > "$WORK/join-setup.lsp"
printf '(setq r (qev_ijoin ss 0.001))\n' > "$WORK/join.lsp"
read -r s scpu < <("$BUILD/bench/lisptime" "$WORK/join$CONTOURS.dxf" "$WORK/join-setup.lsp" "$WORK/join.lsp" \
      --module "$BUILD/bin/adsgeo.so" --repeat 3 --cpu 1)
made=$("$BUILD/bin/dorvane" "$WORK/join$CONTOURS.dxf" -f "$WORK/join-setup.lsp" -f "$WORK/join.lsp" \
  -e '(sslength (ssget "X" (quote ((0 . "LWPOLYLINE") (70 . 1)))))' | tail -1)
read -r base basecpu closed < <(for run in 1 2 3; do "$BUILD/bench/hashjoin" "$WORK/join$CONTOURS.txt" 0.001; done |
  sort -g -k2 | head -1)
echo "qev_ijoin, $((CONTOURS * 100)) pieces: $s s wall, $scpu s CPU ($made closed polylines);" \
  "plain hash join: $base s wall, $basecpu s CPU ($closed closed); ratio $(ratio "$scpu" "$basecpu") CPU," \
  "$(ratio "$s" "$base") wall (target <= 2)"
