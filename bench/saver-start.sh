#!/usr/bin/env bash
# Lumadex32 - a picture screen saver
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Start to first picture: starts the saver ("/S") on an X server of its own
# and waits until the X server shows the picture at the screen's centre, for
# a 320x200 bitmap and a 24-megapixel JPEG, on 1920x1080 and 3840x2160
# screens. Prints the median start per case with where the time goes (from
# the stage marks the saver writes when LUMADEX32_START_MARKS is set).
#
#   bench/saver-start.sh [RUNS]     default 5 runs per case
#   BUILD=dir   the Release build to use (default build-bench)
#
# Goal: the start within 300 ms plus the preparation of the picture (for the
# small bitmap, whose preparation is short, about 300 ms).
set -euo pipefail
source "$(dirname "$0")/saver-common.sh"
RUNS=${1:-5}
WORK=${WORK:-$(mktemp -d /tmp/lumadex-start-bench.XXXXXX)}
mkdir -p "$WORK"
need_packages xvfb libjpeg-turbo-progs python3 libxcb1-dev
build_targets lumadex32 lumadex-tool lumadex-colour lumadex_gamma_picture saver_start_bench
make_bitmap 320 200 "$WORK/small.bmp"
make_photo 6000 4000 7 "$WORK/photo.jpg"
# The measurement holds the build lock: no build on the machine disturbs it.
lock "$BUILD/bench/saver_start/saver_start_bench" "$RUNS" \
  "bitmap=$WORK/small.bmp@1920x1080,3840x2160" "photo=$WORK/photo.jpg@1920x1080,3840x2160"
