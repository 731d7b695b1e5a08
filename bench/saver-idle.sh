#!/usr/bin/env bash
# Lumadex32 - a picture screen saver
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Idle cost: runs the saver on an X server of its own at 1920x1080 with a
# change every 30 seconds (transitions as the settings' defaults choose) and
# watches it for a minute from outside: its CPU time and the context
# switches of all its threads (each one a wake-up), sampled four times a
# second and split into the changes (from a change's start until its
# transition is done, from the marks the saver writes) and the time between.
#
#   bench/saver-idle.sh [SECONDS]   default 60
#   BUILD=dir   the Release build to use (default build-bench)
#
# Goal: no wake-ups between changes (with a 30 s interval and no power-
# saving time, no timer of the saver's is due between two changes).
set -euo pipefail
source "$(dirname "$0")/saver-common.sh"
DURATION=${1:-60}
WORK=${WORK:-$(mktemp -d /tmp/lumadex-idle-bench.XXXXXX)}
mkdir -p "$WORK"
need_packages xvfb libjpeg-turbo-progs python3
build_targets lumadex32 lumadex-tool lumadex-colour lumadex_gamma_picture
make_photo 6000 4000 7 "$WORK/p24.jpg"
make_photo 1920 1080 10 "$WORK/p2.jpg"
make_bitmap 320 200 "$WORK/small.bmp"
saver_env
make_queue "$WORK/idle.qu2" "$WORK"/p24.jpg "$WORK"/p2.jpg "$WORK"/small.bmp
tool settings set SCTime 30
trap stop_all EXIT

exec 9>/tmp/lumadex-build.lock
flock 9
start_x 1920x1080
start_saver
wait_mark change-done 1 60 || { echo "the saver did not show its first picture" >&2; exit 1; }
sleep 2
python3 - "$SAVER_PID" "$WORK/marks" "$DURATION" <<'PY'
import glob, os, sys, time
pid, marks_path, duration = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
tick = os.sysconf('SC_CLK_TCK')

def cpu_ms():
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / tick

def switches():
    n = 0
    for status in glob.glob(f'/proc/{pid}/task/*/status'):
        try:
            for line in open(status):
                if line.startswith(('voluntary_ctxt_switches', 'nonvoluntary_ctxt_switches')):
                    n += int(line.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return n

samples = []
start = time.clock_gettime(time.CLOCK_MONOTONIC)
while True:
    now = time.clock_gettime(time.CLOCK_MONOTONIC)
    samples.append((now, cpu_ms(), switches()))
    if now - start >= duration:
        break
    time.sleep(0.25)

# The changes: from each change's mark until its transition is done.
starts, ends = [], []
for line in open(marks_path):
    name, ns = line.split()
    t = int(ns) / 1e9
    if name == 'change':
        starts.append(t)
    elif name == 'change-done':
        ends.append(t)
windows = []
for s in starts:
    e = min([x for x in ends if x >= s] or [s + 10])
    windows.append((s - 0.05, e + 0.3))
changes = sum(1 for s in starts if start <= s <= samples[-1][0])

busy = {'change': [0.0, 0, 0.0], 'between': [0.0, 0, 0.0]}  # cpu ms, switches, seconds
for (t0, c0, s0), (t1, c1, s1) in zip(samples, samples[1:]):
    kind = 'change' if any(a < t1 and b > t0 for a, b in windows) else 'between'
    busy[kind][0] += c1 - c0
    busy[kind][1] += s1 - s0
    busy[kind][2] += t1 - t0
total_s = samples[-1][0] - samples[0][0]
cpu_total = samples[-1][1] - samples[0][1]
print(f"watched {total_s:.1f} s with a change every 30 s: {changes} change(s) in that time")
print(f"CPU over the whole time: {cpu_total:.0f} ms ({100 * cpu_total / 1000 / total_s:.2f} %)")
c = busy['change']
if changes:
    print(f"per change (until its transition is done): {c[0] / changes:.0f} ms CPU, {c[1] / changes:.0f} wake-ups")
b = busy['between']
print(f"between changes ({b[2]:.1f} s): {b[0]:.0f} ms CPU, {b[1]} wake-ups "
      f"({60 * b[1] / max(b[2], 1e-9):.1f} a minute)")
print(f"\ngoal no wake-ups between changes: {'met' if b[1] == 0 else 'NOT met'}")
PY
stop_all
flock -u 9
