#!/usr/bin/env bash
# qev_awpath with "M" on generated die plates of 100, 300 and 1,000
# contours (bench/genplates.py: polylines of lines and arcs and circles,
# mixed, a third with a start point or start-hole circle inside): the time
# per path must stay flat as the plate grows (one crossing selection per
# contour costs what it finds; the start lists answer through hashed
# positions). The baseline is the time per path on the first plate.
#
# bench/awpath.sh [COUNT...]     (default 100 300 1000)
# Times only the call (bench/lisptime.cpp: best of nine runs, each on a
# freshly opened drawing); the selection is made in the set-up.
source "$(dirname "$0")/common.sh"
bench_build
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100 300 1000)

printf '(setvar "CMDECHO" 0)\n(setq ss (ssget "X"))\n' > "$WORK/awpath-setup.lsp"
cat > "$WORK/awpath.lsp" <<'LSP'
(setq r (qev_awpath ss "M" "PC" 45 16 2 0 2 2 "N" 0 1 "I" "Y" "WIR" "N" 3.0))
(if (not (eq (type r) 'PICKSET)) (exit))
LSP
base=""
for n in "${counts[@]}"; do
  name="plates$n"
  if [ ! -f "$WORK/$name.dxf" ]; then
    $PY "$ROOT/bench/genplates.py" "$n" "$WORK/$name.raw.dxf"
    "$BUILD/bin/dorvane" "$WORK/$name.raw.dxf" -o "$WORK/$name.dxf" -e 1 >/dev/null
    rm -f "$WORK/$name.raw.dxf"
  fi
  # The number of paths one call makes, from a run of its own.
  paths=$("$BUILD/bin/dorvane" "$WORK/$name.dxf" -f "$WORK/awpath-setup.lsp" -f "$WORK/awpath.lsp" \
            -e "(sslength r)" 2>/dev/null | tail -1)
  s=$("$BUILD/bench/lisptime" "$WORK/$name.dxf" "$WORK/awpath-setup.lsp" "$WORK/awpath.lsp" \
        --module "$BUILD/bin/wirekit.so" --repeat 9)
  per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.1f}')" "$s" "$paths")
  [ -n "$base" ] || base=$per
  echo "$n contours: $paths paths in $s s, $per us a path; against $base us a path on ${counts[0]}: $(ratio "$per" "$base")"
done
