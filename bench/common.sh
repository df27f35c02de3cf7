# Shared by the benchmark scripts: the optimised build, the helper programs
# and the drawings they work on. Source it from a script in bench/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD=${BUILD_DIR:-$ROOT/build/release}
JOBS=${JOBS:-3}
WORK=${BENCH_DIR:-$ROOT/out/bench}
PY=/usr/bin/python3
mkdir -p "$WORK"

# The optimised build of the host and the modules (as scripts/demo.sh
# makes it), and the helper programs beside it: the plain group-pair
# program (the baseline) and the timer of LISP work.
bench_build() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_SANITIZE=OFF -DDORVANE_WERROR=OFF >/dev/null
  cmake --build "$BUILD" -j "$JOBS" --target dorvane wirekit >/dev/null
  mkdir -p "$BUILD/bench"
  if [ ! -x "$BUILD/bench/grouppairs" ] || [ "$ROOT/bench/grouppairs.cpp" -nt "$BUILD/bench/grouppairs" ]; then
    g++ -O2 -std=c++20 -o "$BUILD/bench/grouppairs" "$ROOT/bench/grouppairs.cpp"
  fi
  if [ ! -x "$BUILD/bench/lisptime" ] || [ "$ROOT/bench/lisptime.cpp" -nt "$BUILD/bench/lisptime" ] ||
     [ "$ROOT/bench/cputime.h" -nt "$BUILD/bench/lisptime" ] ||
     [ "$BUILD/bin/libdorvane_platform.so" -nt "$BUILD/bench/lisptime" ]; then
    g++ -O2 -std=c++20 -I"$ROOT/platform" -o "$BUILD/bench/lisptime" "$ROOT/bench/lisptime.cpp" \
      -L"$BUILD/bin" -ldorvane_platform -Wl,-rpath,"$BUILD/bin"
  fi
}

# bench_drawing NAME GENDXF-ARGS...: a complete drawing $WORK/NAME.dxf
# (bench/gendxf.py's file, opened and saved once by dorvane), made once.
bench_drawing() {
  local name=$1
  shift
  if [ ! -f "$WORK/$name.dxf" ]; then
    $PY "$ROOT/bench/gendxf.py" "$@" "$WORK/$name.raw.dxf"
    "$BUILD/bin/dorvane" "$WORK/$name.raw.dxf" -o "$WORK/$name.dxf" -e 1 >/dev/null
    rm -f "$WORK/$name.raw.dxf"
  fi
}

# Whether the Python DXF library is there.
has_ezdxf() { $PY -c "import ezdxf" 2>/dev/null; }

# ratio A B: A / B to two places.
ratio() { $PY -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print(f'{a / b:.2f}' if b > 0 else 'inf')" "$1" "$2"; }
