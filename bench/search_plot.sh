#!/usr/bin/env bash
# qev_openfile over a tree of 100,000 files, and qev_plot of a drawing of
# 100,000 entities to PDF and to PNG.
#
# bench/search_plot.sh [FILES] [ENTITIES]   (default 100000 100000)
# Search: the tree is 100 folders of 10 subfolders of FILES/1000 drawings,
# searched from its root (the drawing's folder); the time to the first
# match (mode "A" with a pattern every drawing matches) and to the end of
# the search (a pattern that matches nothing). Plot: the whole drawing
# (0..1000 square) fitted to A1, through the PLOT command, to a PDF page
# and to a PNG page of 200 dpi. Times are the best of three runs
# (bench/lisptime.cpp), each on a freshly opened drawing.
source "$(dirname "$0")/common.sh"
bench_build
files=${1:-100000}
entities=${2:-100000}

tree="$WORK/tree$files"
if [ ! -f "$tree/done" ]; then
  rm -rf "$tree"
  $PY - "$tree" "$files" <<'PY'
import os, sys
root, n = sys.argv[1], int(sys.argv[2])
per = max(1, n // 1000)
k = 0
for a in range(100):
    for b in range(10):
        d = os.path.join(root, f"d{a:02d}", f"s{b}")
        os.makedirs(d, exist_ok=True)
        for _ in range(per):
            open(os.path.join(d, f"p{k:06d}.dxf"), "w").close()
            k += 1
open(os.path.join(root, "done"), "w").close()
PY
  "$BUILD/bin/dorvane" -e 1 -o "$tree/host.dxf" >/dev/null
fi
printf '(setvar "CMDECHO" 0)\n' > "$WORK/search-setup.lsp"
echo '(qev_openfile "p*" "A" "N" "N")' > "$WORK/search-first.lsp"
echo '(qev_openfile "nothing*" "A" "N" "N")' > "$WORK/search-end.lsp"
first=$("$BUILD/bench/lisptime" "$tree/host.dxf" "$WORK/search-setup.lsp" "$WORK/search-first.lsp" \
          --module "$BUILD/bin/wirekit.so" --repeat 3)
end=$("$BUILD/bench/lisptime" "$tree/host.dxf" "$WORK/search-setup.lsp" "$WORK/search-end.lsp" \
        --module "$BUILD/bin/wirekit.so" --repeat 3)
echo "search of $files files: first match $first s, the whole tree $end s"

bench_drawing "e$entities" "$entities"
plot='(qev_plot "A1" (list 0 0) (list 1000 1000) 0 "Y")'
if [ ! -f "$WORK/e$entities-png.dxf" ]; then
  # The page setups: the PDF device is the first the validator offers; the
  # PNG one is the same drawing with the other device named.
  "$BUILD/bin/dorvane" "$WORK/e$entities.dxf" -e "$plot" -o "$WORK/e$entities-pdf.dxf" >/dev/null
  sed 's/^Dorvane PDF$/Dorvane PNG/' "$WORK/e$entities-pdf.dxf" > "$WORK/e$entities-png.dxf"
fi
echo "$plot" > "$WORK/plot.lsp"
for device in pdf png; do
  s=$("$BUILD/bench/lisptime" "$WORK/e$entities-$device.dxf" "$WORK/search-setup.lsp" "$WORK/plot.lsp" \
        --module "$BUILD/bin/wirekit.so" --repeat 3)
  size=$(stat -c %s "$WORK/e$entities-$device-Model.$device")
  echo "plot of $entities entities to $device: $s s ($size bytes)"
done
