#!/usr/bin/env bash
# qev_wcnc on a generated wire-cut program of N blocks (default 1,000,000:
# contours of lines and arcs with G92, G41 and G40 passes and rapids
# between them), back-plotted in 2D continuous mode. Prints the whole run
# with the peak memory of its process (target: at most 300 MB for a million
# blocks),
# the parse alone (reading, tokenising, building the commands) against a
# lean tokenizer of the same text (one read, from_chars, flat words;
# target: within 2x, on CPU time and on wall time), and the cost per
# drawn move against the cost of making one LINE with entmake, the
# baseline run beside it.
#
# bench/ncplot.sh [BLOCKS]
source "$(dirname "$0")/common.sh"
bench_build
cmake --build "$BUILD" -j "$JOBS" --target adsgeo >/dev/null
n=${1:-1000000}
prog="$WORK/ncplot-$n.nc"
[ -f "$prog" ] || $PY "$ROOT/bench/gennc.py" "$n" "$prog"

helper="$BUILD/bench/ncparse"
stale=0
for f in bench/ncparse.cpp adsgeo/ncsim/nccommand.cpp adsgeo/ncsim/nccommand.h adsgeo/ncsim/nctext.cpp \
         adsgeo/ncsim/nctext.h; do
  [ "$ROOT/$f" -nt "$helper" ] && stale=1
done
if [ ! -x "$helper" ] || [ $stale = 1 ]; then
  g++ -O2 -std=c++20 -I"$ROOT/platform" -I"$ROOT/adsgeo" -I"$ROOT/adsgeo/classlib" -o "$helper" \
    "$ROOT/bench/ncparse.cpp" "$ROOT/adsgeo/ncsim/nctext.cpp" "$ROOT/adsgeo/ncsim/nccommand.cpp" \
    -L"$BUILD/bin" -ldorvane_platform -Wl,-rpath,"$BUILD/bin"
fi
# Each timed in a process of its own (a heap the other left behind would
# make either look faster or slower).
read -r parse _ parsecpu _ < <("$helper" "$prog" parse)
read -r _ lean _ leancpu < <("$helper" "$prog" lean)
echo "parse of $n blocks: $parse s wall, $parsecpu s CPU; lean tokenizer $lean s wall, $leancpu s CPU;" \
  "ratio $(ratio "$parsecpu" "$leancpu") CPU, $(ratio "$parse" "$lean") wall (target <= 2)"

# An empty drawing to run in.
printf '  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n' > "$WORK/ncplot-empty.raw.dxf"
[ -f "$WORK/ncplot-empty.dxf" ] || "$BUILD/bin/dorvane" "$WORK/ncplot-empty.raw.dxf" -o "$WORK/ncplot-empty.dxf" -e 1 >/dev/null
printf '(setvar "CMDECHO" 0)\n' > "$WORK/ncplot-setup.lsp"
cat > "$WORK/ncplot-run.lsp" <<LSP
(qev_wcnc "$prog" '(0.0 0.0 0.0) "2" 1.0 "3" "0" "0" "7" "8" "1" "2" "3" "4" "5" "6" "7" "8" "9" "10")
LSP
run=$(/usr/bin/time -f %M -o "$WORK/ncplot-rss.txt" "$BUILD/bench/lisptime" "$WORK/ncplot-empty.dxf" \
        "$WORK/ncplot-setup.lsp" "$WORK/ncplot-run.lsp" --module "$BUILD/bin/adsgeo.so" --repeat 1)
rss=$(tail -n 1 "$WORK/ncplot-rss.txt")
# Every block but G92, G41 and M02 draws one entity (see gennc.py): the
# count the baseline makes with entmake.
moves=$($PY -c "import sys; n=int(sys.argv[1]) - 1; print(n // 10 * 8 + sum(1 for i in range(n % 10) if i not in (1, 3)))" "$n")
cat > "$WORK/ncplot-base.lsp" <<LSP
(setq i 0)
(while (< i $moves)
  (entmake (list '(0 . "LINE") '(8 . "0") '(62 . 1) (list 10 (* 1.0 i) 0.0 0.0) (list 11 (+ 1.0 i) 0.0 0.0)))
  (setq i (1+ i)))
LSP
base=$("$BUILD/bench/lisptime" "$WORK/ncplot-empty.dxf" "$WORK/ncplot-setup.lsp" "$WORK/ncplot-base.lsp" --repeat 1)
per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.2f}')" "$run" "$moves")
perbase=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.2f}')" "$base" "$moves")
echo "back-plot of $n blocks: $run s, $moves moves drawn, $per us a move; entmake of a LINE from LISP: $perbase us; ratio $(ratio "$per" "$perbase")"
echo "peak memory of the back-plot: $((rss / 1024)) MB (the whole process; target <= 300 for 1,000,000 blocks)"
