#!/usr/bin/env bash
# Times the configuration window's fill of a 6000-row queue list (on the
# offscreen platform) against cat of the same queue file, in one run, with
# medians and their ratio. Needs a build configured with -DLUMADEX_BENCH=ON.
#   bench/queue-list-fill.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build-bench}
runs=${2:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMADEX_BENCH=ON >/dev/null
fi
cmake --build "$build" --target queue_list_fill_bench >/dev/null
QT_QPA_PLATFORM=offscreen exec "$build/bench/queue_list_fill/queue_list_fill_bench" "$runs"
