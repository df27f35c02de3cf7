#!/usr/bin/env bash
# qev_key_xyadim on a die plate of feature points (the outline and holes in
# shifted rows, or scattered), in rows on levels, rows on both sides and
# free text placement: the wall and CPU time of each call, the dimensions
# made, coordinates left without one and overlapping dimension texts
# (bench/autordadim.cpp; exits 1 when a coordinate is left out or free
# placement overlaps texts). Free placement is timed against the rows on
# levels of the same plate; given several sizes, its growth from one size
# to the next is set against n log n.
#
# bench/autordadim.sh [POINTS...] [rows|scattered] [--save PREFIX]
#     (default: 250 500 1000 2000 4000 scattered; "scattered" spreads the
#     holes so that every one has its own x and y; --save keeps each
#     layout's drawing as PREFIX-N-LAYOUT.dxf)
source "$(dirname "$0")/common.sh"
bench_build
cmake --build "$BUILD" -j "$JOBS" --target autord >/dev/null
out="$BUILD/bench/autordadim"
g++ -O2 -std=c++20 -I"$ROOT/platform" -o "$out" "$ROOT/bench/autordadim.cpp" \
  -L"$BUILD/bin" -ldorvane_platform -Wl,-rpath,"$BUILD/bin"
if [ $# -eq 0 ]; then set -- 250 500 1000 2000 4000 scattered; fi
"$out" "$BUILD/bin/autord.so" "$@"
