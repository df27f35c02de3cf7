#!/usr/bin/env bash
# Opening drawings of many layers or many blocks (each block one line):
# time must grow linearly with the count. Prints the open time (best of
# three runs of dorvane with nothing to evaluate) and, for each pair of
# counts, the growth of time against the growth of the count.
#
# bench/tables.sh
source "$(dirname "$0")/common.sh"
bench_build

openTime() { $PY "$ROOT/bench/measure.py" -- "$BUILD/bin/dorvane" "$1" -e 1 | cut -d' ' -f1; }
for kind in layers blocks; do
  if [ "$kind" = layers ]; then counts=(5000 10000); else counts=(10000 20000); fi
  prev=""
  for n in "${counts[@]}"; do
    bench_drawing "$kind$n" 0 --"$kind" "$n"
    s=$(openTime "$WORK/$kind$n.dxf")
    line="$n $kind: opened in $s s"
    if [ -n "$prev" ]; then
      line="$line; $(ratio "$n" "${prev%% *}") times the $kind take $(ratio "$s" "${prev##* }") times as long"
    fi
    echo "$line"
    prev="$n $s"
  done
done
