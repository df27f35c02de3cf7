#!/usr/bin/env bash
# qev_linkpolyline on slots of loose lines and arcs (bench/genlink.py: the
# pieces shuffled, lines in random directions, some sides drawn as
# overlapping lines or arcs, some slots as closed polylines, some hole
# circles drawn twice), at each size given; the baseline is the first size,
# run beside the others: the growth of the time against the growth of the
# pieces (target: 4 times the pieces within 6 times the time). Each size
# also times qev_ijoin (Adsgeo's join of loose lines and arcs) on the same
# drawing, for scale, and counts the closed polylines made (one a slot).
# Then pieces whose boxes meet many others', four a slot of each size, made
# by entmake in the set-up and linked with precision 0.001: stacked
# duplicates (that many identical lines (0,0)-(10,0), and that many
# identical arcs), a dense slanted hatch (lines (o,0)-(o+100,100), o
# stepping by 100 over the count: parallel, never touching), concentric
# arcs (one centre, radii from 1 up by 0.01: never one circle) and the arcs
# of one circle with gaps (a dashed circle exploded: the count of arcs
# round it, each 0.4 of its step long, so that none meets another); each
# with the growth against the smaller count (the same target) and the
# entities left.
#
# bench/linkpline.sh [SLOTS...]     (default 1000 4000)
# Times only the call (bench/lisptime.cpp: best of three runs, each on a
# freshly opened drawing), wall and CPU; the ratios are of the CPU times,
# which the machine's other load disturbs least.
source "$(dirname "$0")/common.sh"
bench_build
cmake --build "$BUILD" -j "$JOBS" --target adsgeo >/dev/null
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 4000)
printf '(setvar "CMDECHO" 0)\n(setq ss (ssget "X"))\n' > "$WORK/link-setup.lsp"
printf '(qev_linkpolyline ss 0.01)\n' > "$WORK/link.lsp"
printf '(setq r (qev_ijoin ss 0.001))\n' > "$WORK/link-ijoin.lsp"
base="" basepieces=""
for n in "${sizes[@]}"; do
  if [ ! -f "$WORK/link$n.dxf" ]; then
    $PY "$ROOT/bench/genlink.py" "$n" "$WORK/link$n.raw.dxf"
    "$BUILD/bin/dorvane" "$WORK/link$n.raw.dxf" -o "$WORK/link$n.dxf" -e 1 >/dev/null 2>&1
    rm -f "$WORK/link$n.raw.dxf"
  fi
  pieces=$("$BUILD/bin/dorvane" "$WORK/link$n.dxf" -e '(sslength (ssget "X"))' | tail -1)
  read -r s c < <("$BUILD/bench/lisptime" "$WORK/link$n.dxf" "$WORK/link-setup.lsp" "$WORK/link.lsp" \
        --module "$BUILD/bin/wirekit.so" --repeat 3 --cpu 1)
  read -r js jc < <("$BUILD/bench/lisptime" "$WORK/link$n.dxf" "$WORK/link-setup.lsp" "$WORK/link-ijoin.lsp" \
        --module "$BUILD/bin/adsgeo.so" --repeat 3 --cpu 1)
  closed=$("$BUILD/bin/dorvane" "$WORK/link$n.dxf" -f "$WORK/link-setup.lsp" \
    -f "$WORK/link.lsp" -e '(sslength (ssget "X" (quote ((0 . "LWPOLYLINE") (70 . 1)))))' | tail -1)
  [ -n "$base" ] || { base=$c; basepieces=$pieces; }
  echo "qev_linkpolyline, $n slots ($pieces entities): $s s wall, $c s CPU ($closed closed polylines);" \
    "against ${sizes[0]} slots: $(ratio "$pieces" "$basepieces") times the pieces in $(ratio "$c" "$base") times the CPU time;" \
    "qev_ijoin on the same drawing $js s wall, $jc s CPU"
done

# Pieces whose boxes meet: 4 a slot, on a drawing that holds nothing else.
if [ ! -f "$WORK/link-empty.dxf" ]; then
  $PY "$ROOT/bench/genlink.py" 0 "$WORK/link-empty.raw.dxf"
  "$BUILD/bin/dorvane" "$WORK/link-empty.raw.dxf" -o "$WORK/link-empty.dxf" -e 1 >/dev/null 2>&1
  rm -f "$WORK/link-empty.raw.dxf"
fi
printf '(qev_linkpolyline ss 0.001)\n' > "$WORK/link-stacked.lsp"
for kind in line arc hatch concentric dashed; do
  base="" basepieces=""
  for n in "${sizes[@]}"; do
    pieces=$((4 * n))
    case $kind in
      line) make="(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 10.0 0.0 0.0)))"; what="identical lines stacked" ;;
      arc) make="(entmake '((0 . \"ARC\") (10 0.0 0.0 0.0) (40 . 5.0) (50 . 0.0) (51 . 1.5)))"; what="identical arcs stacked" ;;
      hatch)
        make="(setq o (/ (* (setq i (1+ i)) 100.0) $pieces)) (entmake (list '(0 . \"LINE\") (list 10 o 0.0 0.0) (list 11 (+ o 100.0) 100.0 0.0)))"
        what="lines of a dense slanted hatch" ;;
      concentric)
        make="(entmake (list '(0 . \"ARC\") '(10 0.0 0.0 0.0) (cons 40 (+ 1.0 (* 0.01 (setq i (1+ i))))) '(50 . 0.0) '(51 . 1.5)))"
        what="concentric arcs" ;;
      dashed)
        make="(setq a (* (setq i (1+ i)) (/ (* 8 (atan 1)) $pieces))) (entmake (list '(0 . \"ARC\") '(10 0.0 0.0 0.0) '(40 . 5.0) (cons 50 a) (cons 51 (+ a (* 0.4 (/ (* 8 (atan 1)) $pieces))))))"
        what="arcs of one circle with gaps" ;;
    esac
    printf '(setvar "CMDECHO" 0)\n(setq i 0)\n(repeat %d %s)\n(setq ss (ssget "X"))\n' "$pieces" "$make" \
      > "$WORK/link-stacked-setup.lsp"
    read -r s c < <("$BUILD/bench/lisptime" "$WORK/link-empty.dxf" "$WORK/link-stacked-setup.lsp" \
          "$WORK/link-stacked.lsp" --module "$BUILD/bin/wirekit.so" --repeat 3 --cpu 1)
    left=$("$BUILD/bin/dorvane" "$WORK/link-empty.dxf" -f "$WORK/link-stacked-setup.lsp" \
      -f "$WORK/link-stacked.lsp" -e '(sslength (ssget "X"))' | tail -1)
    [ -n "$base" ] || { base=$c; basepieces=$pieces; }
    echo "qev_linkpolyline, $pieces $what: $s s wall, $c s CPU (entities left: $left);" \
      "against $basepieces: $(ratio "$pieces" "$basepieces") times the pieces in $(ratio "$c" "$base") times the CPU time"
  done
done
