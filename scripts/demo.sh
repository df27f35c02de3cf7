#!/usr/bin/env bash
# The main job on the example drawing: builds the host and the modules (an
# optimised build without sanitizers, in build/release), makes wire-EDM paths
# on the die plate with a LISP script, saves the result as
# out/dieplate-out.dxf, checks it with the independent DXF reader and
# renders it as out/dieplate-out.png; then dimensions the plate beside its
# paths (settings from examples/install/daz.cfg), saves, checks and renders
# that as out/dieplate-dims.dxf and out/dieplate-dims.png.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build/release}
JOBS=${JOBS:-$(nproc)}
# The development build (scripts/test.sh) treats warnings as errors; this one
# does not, so a newer compiler's new warning cannot stop a first run.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_SANITIZE=OFF -DDORVANE_WERROR=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target dorvane wirekit autord cutshape adsgeo vida markutil
mkdir -p out
"$BUILD/bin/dorvane" examples/dieplate.dxf -f examples/demo.lsp -o out/dieplate-out.dxf
echo "demo: wrote out/dieplate-out.dxf"
/usr/bin/python3 tools/dxfcheck.py out/dieplate-out.dxf
echo "demo: out/dieplate-out.dxf passes the DXF check"
# The whole plate, and a close-up of the die opening's start-hole notch.
/usr/bin/python3 scripts/render_dxf.py out/dieplate-out.dxf out/dieplate-out.png --detail 97,55,102,59.5
"$BUILD/bin/dorvane" out/dieplate-out.dxf --dorvane examples/install -f examples/autodim.lsp -o out/dieplate-dims.dxf
echo "demo: wrote out/dieplate-dims.dxf"
/usr/bin/python3 tools/dxfcheck.py out/dieplate-dims.dxf
echo "demo: out/dieplate-dims.dxf passes the DXF check"
/usr/bin/python3 scripts/render_dxf.py out/dieplate-dims.dxf out/dieplate-dims.png
