#!/usr/bin/env bash
# LISP walking a drawing: (ssget "X") and then entget of each of its
# 100,000 entities through ssname, against the Python DXF library's walk of
# the same drawing reading each entity's attributes (and a polyline's
# points, which entget lists too), where it is installed; and the same
# walk along entnext. Each side times its walk five times and keeps the
# best, which the machine's other work disturbs least; with the Python
# library the two sides take turns for three rounds, so that each ratio
# compares walks of the same moment, and the median ratio is the figure.
#
# bench/walk.sh [COUNT]     (default 100000)
source "$(dirname "$0")/common.sh"
bench_build
n=${1:-100000}
bench_drawing "e$n" "$n"
: > "$WORK/walk-setup.lsp"
cat > "$WORK/walk.lsp" <<'LSP'
(setq ss (ssget "X") n (sslength ss) i 0 count 0)
(while (< i n)
  (setq d (entget (ssname ss i)) count (+ count (length d)) i (1+ i)))
LSP
s=$("$BUILD/bench/lisptime" "$WORK/e$n.dxf" "$WORK/walk-setup.lsp" "$WORK/walk.lsp" --repeat 5)
per=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.2f}')" "$s" "$n")
echo "$n entities: ssget \"X\" and entget of each through LISP in $s s, $per us an entity"
cat > "$WORK/walk-entnext.lsp" <<'LSP'
(setq e (entnext) count 0)
(while e
  (setq d (entget e) count (+ count (length d)) e (entnext e)))
LSP
ns=$("$BUILD/bench/lisptime" "$WORK/e$n.dxf" "$WORK/walk-setup.lsp" "$WORK/walk-entnext.lsp" --repeat 5)
echo "$n entities: entnext and entget of each through LISP in $ns s"
if has_ezdxf; then
  ratios=()
  for round in 1 2 3; do
    s=$("$BUILD/bench/lisptime" "$WORK/e$n.dxf" "$WORK/walk-setup.lsp" "$WORK/walk.lsp" --repeat 5)
    es=$($PY "$ROOT/bench/ezdxf_walk.py" "$WORK/e$n.dxf")
    eper=$($PY -c "import sys; print(f'{float(sys.argv[1]) / int(sys.argv[2]) * 1e6:.2f}')" "$es" "$n")
    r=$(ratio "$es" "$s")
    ratios+=("$r")
    echo "round $round: dorvane $s s; the Python DXF library's walk in $es s, $eper us an entity; it takes $r times dorvane's time"
  done
  median=$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n 2p)
  echo "$n entities: the Python DXF library's walk takes $median times dorvane's time (median of the three rounds)"
fi
