#!/usr/bin/env bash
# qev_key_xyadim on a die plate of 2,000 feature points (the outline and
# holes in shifted rows), in rows on levels, rows on both sides and free
# text placement: the time of each call, the dimensions made, coordinates
# left without one and overlapping dimension texts, which must be none
# (bench/autordadim.cpp; exits 1 otherwise).
#
# bench/autordadim.sh [POINTS] [rows|scattered]     (default 2000 rows;
# "scattered" spreads the holes so that every one has its own x and y)
source "$(dirname "$0")/common.sh"
bench_build
cmake --build "$BUILD" -j "$JOBS" --target autord >/dev/null
out="$BUILD/bench/autordadim"
g++ -O2 -std=c++20 -I"$ROOT/platform" -o "$out" "$ROOT/bench/autordadim.cpp" \
  -L"$BUILD/bin" -ldorvane_platform -Wl,-rpath,"$BUILD/bin"
"$out" "$BUILD/bin/autord.so" "${1:-2000}" "${2:-rows}"
