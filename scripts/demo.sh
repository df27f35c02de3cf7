#!/usr/bin/env bash
# The main job on the example drawing: builds the host and the modules (an
# optimised build without sanitizers, in build/release), makes wire-EDM paths
# on the die plate with a LISP script, saves the result as
# out/dieplate-out.dxf, checks it with the independent DXF reader and
# renders it as out/dieplate-out.png; then dimensions the plate beside its
# paths (settings from examples/install/daz.cfg), saves, checks and renders
# that as out/dieplate-dims.dxf and out/dieplate-dims.png; last cleans,
# joins, cuts and back-plots a customer's part (examples/customer.lsp),
# saves and checks out/customer-out.dxf, and plots the plate to PNG (copied
# to docs/customer-plot.png) and PDF.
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
# The third scene: a customer's part of loose, doubled and reversed pieces,
# cleaned, joined, cut and back-plotted, then plotted by the host. The plot
# goes beside the drawing, so the scene runs on a copy in out/. The page
# setup names the plot device, one per drawing: the copy of examples/
# customer.dxf names "Dorvane PNG", and the cut plate is plotted once more
# from a copy whose page setup names "Dorvane PDF".
cp examples/customer.dxf out/customer.dxf
"$BUILD/bin/dorvane" out/customer.dxf -f examples/customer.lsp -o out/customer-out.dxf
echo "demo: wrote out/customer-out.dxf and out/customer-Model.png"
/usr/bin/python3 tools/dxfcheck.py out/customer-out.dxf
echo "demo: out/customer-out.dxf passes the DXF check"
sed 's/^Dorvane PNG\r\?$/Dorvane PDF/' out/customer-out.dxf >out/customer-pdf.dxf
"$BUILD/bin/dorvane" out/customer-pdf.dxf -e '(qev_plot "A4" (quote (-5 -5)) (quote (165 105)) 0 "Y")'
echo "demo: wrote out/customer-pdf-Model.pdf"
cp out/customer-Model.png docs/customer-plot.png
