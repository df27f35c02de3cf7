#!/usr/bin/env bash
# Autord's feature-point collection and records on plates of 10,000 and
# 100,000 entities, against opening every entity once and reading its
# extents (bench/autordcollect.cpp: best of five runs, wall and CPU time,
# the ratio in CPU time, the same for the collection without the records,
# and the growth from one size to the next).
#
# bench/autordcollect.sh [COUNT...]     (default 10000 100000)
source "$(dirname "$0")/common.sh"
bench_build
cmake --build "$BUILD" -j "$JOBS" --target autord_core >/dev/null
out="$BUILD/bench/autordcollect"
# The engine's libraries hold link-time code (a Release build's), linked as
# the module links them.
g++ -O2 -flto=auto -std=c++20 -I"$ROOT/platform" -I"$ROOT/common" -I"$ROOT/autord" -o "$out" "$ROOT/bench/autordcollect.cpp" \
  "$BUILD/autord/libautord_core.a" "$BUILD/common/libdorvane_common.a" "$BUILD/common/libdorvane_args.a" \
  -L"$BUILD/bin" -ldorvane_platform -Wl,-rpath,"$BUILD/bin"
if [ $# -eq 0 ]; then set -- 10000 100000; fi
# Five runs: the first two of a size still grow the process's heap (the
# first takes about five times as long, in page faults), so of three runs
# only one was settled.
"$out" "$@" --repeat 5
