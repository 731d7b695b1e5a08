#!/usr/bin/env bash
# Lumadex32 - a picture screen saver
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Transitions end to end: every effect at 1920x1080 and 3840x2160, each
# frame timed from its start until the X server (one of its own) has it,
# sent as the saver sends it: the changed rectangle through shared memory.
# Prints per effect the median and 95th-percentile frame, the frames that
# miss a 16.7 ms slot and the share of the screen sent per frame.
#
#   bench/transitions.sh [RUNS]     default 3 runs of every effect
#   BUILD=dir   the Release build to use (default build-bench)
#
# Goals: every effect's 95th percentile <= 8 ms at 3840x2160; no missed slot
# at 1920x1080.
set -euo pipefail
source "$(dirname "$0")/saver-common.sh"
RUNS=${1:-3}
need_packages xvfb libxcb1-dev libxcb-shm0-dev
build_targets transition_bench
lock "$BUILD/bench/transitions/transition_bench" "$RUNS" 1920x1080 3840x2160
