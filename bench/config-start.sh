#!/usr/bin/env bash
# Times the configuration window's start ("/C" until its first paint and
# until the live pane's first picture) against the saver's own start, on an
# X server of its own. Needs a build configured with -DLUMADEX_BENCH=ON.
#   bench/config-start.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build-bench}
runs=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMADEX_BENCH=ON >/dev/null
fi
cmake --build "$build" --target config_start_bench >/dev/null
exec "$build/bench/config_start/config_start_bench" "$runs"
