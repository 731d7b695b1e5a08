#!/usr/bin/env bash
# Times the thumbnail browser on a 6000-entry queue with stored thumbnails
# (offscreen): the first twenty cells and one scrolled row, medians against
# their goals. Needs a build configured with -DLUMADEX_BENCH=ON.
#   bench/thumbnail-browser.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build-bench}
runs=${2:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMADEX_BENCH=ON >/dev/null
fi
cmake --build "$build" --target thumbnail_browser_bench >/dev/null
QT_QPA_PLATFORM=offscreen exec "$build/bench/thumbnail_browser/thumbnail_browser_bench" "$runs"
