#!/usr/bin/env bash
# Lumadex32 - a picture screen saver
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Memory while showing: runs the saver on an X server of its own at
# 1920x1080 and at 3840x2160 through a number of changes of picture (a queue
# of photographs from 1 to 24 megapixels and a bitmap, no transition, the
# next change as soon as the last is painted: LUMADEX32_CHANGE_MS), then
# reads its resident memory and its peak from /proc. Then, in a second run
# at an ordinary pace (a change every 1.5 s), the resident memory between
# changes, once every picture of the queue has been shown: what the saver
# holds for most of a session.
#
#   bench/saver-memory.sh [CHANGES]   default 1000
#   BUILD=dir   the Release build to use (default build-bench)
#
# Goal: resident memory after the changes at most three screen-sized
# buffers (4 bytes a pixel) plus 32 MB.
set -euo pipefail
source "$(dirname "$0")/saver-common.sh"
CHANGES=${1:-1000}
WORK=${WORK:-$(mktemp -d /tmp/lumadex-memory-bench.XXXXXX)}
mkdir -p "$WORK"
need_packages xvfb libjpeg-turbo-progs python3
build_targets lumadex32 lumadex-tool lumadex-colour lumadex_gamma_picture
make_photo 6000 4000 7 "$WORK/p24.jpg"
make_photo 4000 3000 8 "$WORK/p12.jpg"
make_photo 3840 2160 9 "$WORK/p8.jpg"
make_photo 1920 1080 10 "$WORK/p2.jpg"
make_photo 1024 768 11 "$WORK/p1.jpg"
make_bitmap 320 200 "$WORK/small.bmp"
saver_env
make_queue "$WORK/memory.qu2" "$WORK"/p24.jpg "$WORK"/p12.jpg "$WORK"/p8.jpg "$WORK"/p2.jpg "$WORK"/p1.jpg "$WORK"/small.bmp
tool settings set EffectNumber 0
tool settings set ChangeEffect ''
trap stop_all EXIT

results=()
exec 9>/tmp/lumadex-build.lock
for size in 1920x1080 3840x2160; do
  flock 9
  start_x "$size"
  start_saver LUMADEX32_CHANGE_MS=1
  t0=$SECONDS
  if ! wait_mark change "$CHANGES" 580; then
    echo "$size: the saver made $(grep -c '^change ' "$WORK/marks" || true) changes, not $CHANGES" >&2
  fi
  made=$(grep -c '^change ' "$WORK/marks" || true)
  secs=$((SECONDS - t0))
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$SAVER_PID/status")
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$SAVER_PID/status")
  stop_all
  start_x "$size"
  start_saver LUMADEX32_CHANGE_MS=1500
  wait_mark change-done 7 120 || echo "$size: the paced run did not make 7 changes" >&2
  sleep 0.7
  idle=$(awk '/^VmRSS/ {print $2}' "/proc/$SAVER_PID/status")
  results+=("$size $made $secs $rss $hwm $idle")
  stop_all
  flock -u 9
done

python3 - "${results[@]}" <<'PY'
import sys
print(f"{'screen':10} {'changes':>7} {'seconds':>7} {'resident MB':>11} {'peak MB':>8} {'idle MB':>8} {'goal MB':>8}  verdict")
ok = True
for row in sys.argv[1:]:
    size, made, secs, rss, hwm, idle = row.split()
    w, h = map(int, size.split('x'))
    goal = 3 * w * h * 4 / 2**20 + 32
    rss_mb, hwm_mb, idle_mb = int(rss) / 1024, int(hwm) / 1024, int(idle) / 1024
    met = rss_mb <= goal
    ok = ok and met
    print(f"{size:10} {made:>7} {secs:>7} {rss_mb:11.1f} {hwm_mb:8.1f} {idle_mb:8.1f} {goal:8.1f}  {'met' if met else 'NOT met'}")
print(f"\ngoal resident memory <= three screen buffers + 32 MB after the changes: {'met' if ok else 'NOT met'}")
PY
