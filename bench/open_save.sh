#!/usr/bin/env bash
# Opening and saving a big drawing: dorvane against the plain group-pair
# program (the baseline: reads the file as code and value lines and writes
# them back, no database) and, where it is installed, the Python DXF library
# (python3-ezdxf). Drawings of 100,000 and 1,000,000 entities (lines,
# circles, arcs and bulged polylines, a quarter of those with xdata),
# generated once into out/bench.
#
# bench/open_save.sh [COUNT...]     (default 100000 1000000)
# Prints for each count the best of three runs (wall seconds, peak MiB, CPU
# seconds) and the ratios on both clocks; then how time and memory grow
# from the first count to the last.
# The Python library is measured once, at the first count only (it takes
# minutes at a million).
source "$(dirname "$0")/common.sh"
bench_build
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100000 1000000)

declare -A secs mib
for n in "${counts[@]}"; do
  bench_drawing "e$n" "$n"
  in="$WORK/e$n.dxf"
  size=$($PY -c "import os,sys; print(f'{os.path.getsize(sys.argv[1]) / 1e6:.1f}')" "$in")
  read -r ds dm dc < <($PY "$ROOT/bench/measure.py" -- "$BUILD/bin/dorvane" "$in" -o "$WORK/e$n.out.dxf" -e 1)
  read -r gs gm gc < <($PY "$ROOT/bench/measure.py" -- "$BUILD/bench/grouppairs" "$in" "$WORK/e$n.pairs.dxf")
  cmp -s "$in" "$WORK/e$n.out.dxf" || echo "open_save: $n: the saved file differs from the one opened" >&2
  secs[$n]=$ds
  mib[$n]=$dm
  echo "$n entities ($size MB): dorvane ${ds} s (CPU ${dc} s) ${dm} MiB; group pairs ${gs} s (CPU ${gc} s) ${gm} MiB;" \
       "dorvane / group pairs: time $(ratio "$ds" "$gs") wall, $(ratio "$dc" "$gc") CPU, memory $(ratio "$dm" "$gm")"
  if [ "$n" = "${counts[0]}" ] && has_ezdxf; then
    read -r es em ec < <($PY "$ROOT/bench/measure.py" --repeat 1 -- $PY "$ROOT/bench/ezdxf_open_save.py" "$in" "$WORK/e$n.ezdxf.dxf")
    echo "$n entities: Python DXF library ${es} s (CPU ${ec} s) ${em} MiB;" \
         "it takes $(ratio "$es" "$ds") times dorvane's wall time and $(ratio "$ec" "$dc") times its CPU time;" \
         "dorvane's memory is $(ratio "$dm" "$em") of its"
  fi
  rm -f "$WORK/e$n.out.dxf" "$WORK/e$n.pairs.dxf" "$WORK/e$n.ezdxf.dxf"
done
if [ ${#counts[@]} -gt 1 ]; then
  first=${counts[0]}
  last=${counts[-1]}
  echo "from $first to $last entities ($(ratio "$last" "$first") times as many): time $(ratio "${secs[$last]}" "${secs[$first]}") times, memory $(ratio "${mib[$last]}" "${mib[$first]}") times"
fi
