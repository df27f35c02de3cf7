#!/usr/bin/env bash
# Every benchmark in turn (they share out/bench and the optimised build).
set -euo pipefail
cd "$(dirname "$0")"
./open_save.sh
./wpath.sh
./awpath.sh
./tables.sh
./walk.sh
./autolay.sh
./autordcollect.sh
./autordadim.sh
./points.sh
./search_plot.sh
./pstr.sh
./contour.sh
./spline.sh
./linkpline.sh
./offset.sh
./ncplot.sh
./ssfilter.sh
./join.sh
