#!/usr/bin/env bash
# Lumadex32 - a picture screen saver
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Times lumadex-tool's image preparation and thumbnail against peer tools on
# the same files, as whole processes, and compares each with an anchor: a
# plain full-size djpeg decode of a 24-megapixel quality-90 JPEG. The anchor
# and each contender run pair by pair in every round, so that a busy machine
# slows both sides of a ratio alike; the figures are medians over the rounds.
# Peak memory (maximum resident set) is measured once per job.
#
#   bench/imaging.sh [ROUNDS]     default 7 rounds
#   BUILD=dir   the Release build to use (default build-bench)
#
# Goals, as multiples of the anchor: preparing the JPEG for a 1920x1080
# screen (result 1620x1080) <= 1.0 with at most 40 MB peak memory (the decode
# runs on a second core beside the resampling); the queue thumbnail (at most
# 4000 bytes) <= 0.85. The plain scaled decode (djpeg at the scale the
# preparation decodes at) is listed to compare. The tool's bare start
# ("settings list" of an empty store) is timed against "djpeg -version" in
# pairs of its own: <= 3.0. The measurement holds the shared build lock, so
# that no build on the machine disturbs it.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
ROUNDS=${1:-7}
BUILD=${BUILD:-$ROOT/build-bench}
WORK=${WORK:-$(mktemp -d /tmp/lumadex-imaging-bench.XXXXXX)}
mkdir -p "$WORK/out"

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
missing=()
command -v vipsthumbnail >/dev/null || missing+=(libvips-tools)
[ -x /usr/bin/convert ] || missing+=(imagemagick)
{ command -v djpeg >/dev/null && command -v cjpeg >/dev/null; } || missing+=(libjpeg-turbo-progs)
command -v pamscale >/dev/null || missing+=(netpbm)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${missing[@]}"
fi
IM=/usr/bin/convert

lock() { if command -v flock >/dev/null; then flock /tmp/lumadex-build.lock "$@"; else "$@"; fi; }
lock cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-O3 \
  -DLUMADEX_BENCH=ON >/dev/null
lock cmake --build "$BUILD" --target lumadex-tool lumadex-colour >/dev/null
TOOL=$BUILD/src/tool/lumadex-tool
GEN=$BUILD/bench/imaging_colour/lumadex-colour
export QT_QPA_PLATFORM=offscreen

cd "$WORK"
if [ ! -f big.jpg ]; then
  "$GEN" photo 6000 4000 7 big.ppm
  cjpeg -quality 90 -outfile big.jpg big.ppm
  rm -f big.ppm
fi

# A size-limited JPEG by quality steps, as the queue's thumbnail is made.
cat >vips-thumb.sh <<'SH'
#!/usr/bin/env bash
vipsthumbnail big.jpg --size 152x114 -o out/vt.ppm
for q in 95 90 85 80 75 70 65 60 55 50 45 40 35 30 25 20 15 10 5; do
  vips jpegsave out/vt.ppm out/vt.jpg --Q "$q"
  [ "$(stat -c %s out/vt.jpg)" -le 4000 ] && break
done
SH
chmod +x vips-thumb.sh

names=(ours-prepare djpeg-scaled vips-prepare im-hint-prepare im-prepare djpeg-pamscale ours-thumb im-thumb vips-thumb)
declare -A cmd=(
  [anchor]="djpeg -outfile /dev/null big.jpg"
  [ours-prepare]="$TOOL image prepare big.jpg out/ours.ppm --screen 1920x1080"
  [djpeg-scaled]="djpeg -scale 3/8 -outfile /dev/null big.jpg"
  [vips-prepare]="vipsthumbnail big.jpg --size 1920x1080 -o out/vips.ppm"
  [im-hint-prepare]="$IM -define jpeg:size=3840x2160 big.jpg -resize 1920x1080 out/im-hint.ppm"
  [im-prepare]="$IM big.jpg -resize 1920x1080 out/im.ppm"
  [djpeg-pamscale]="djpeg -scale 1/2 big.jpg | pamscale -xyfit 1920 1080 >out/pam.ppm"
  [ours-thumb]="$TOOL image thumbnail big.jpg out/ours-thumb.jpg"
  [im-thumb]="$IM -define jpeg:size=304x228 big.jpg -thumbnail 152x114 -define jpeg:extent=4000 out/im-thumb.jpg"
  [vips-thumb]="./vips-thumb.sh"
)
mkdir -p "$WORK/home"
start_anchor="djpeg -version"
ours_start="HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config $TOOL settings list"

now_us() { local t=${EPOCHREALTIME/./}; echo "${t#0}"; }
timed() { local t0 t1; t0=$(now_us); eval "$1" >/dev/null 2>&1; t1=$(now_us); echo $((t1 - t0)); }
peak_kb() { /usr/bin/time -f %M bash -c "$1" 2>&1 >/dev/null | tail -1; }

exec 9>/tmp/lumadex-build.lock
flock 9
for n in anchor "${names[@]}"; do eval "${cmd[$n]}" >/dev/null 2>&1; done
: >times.txt
: >start.txt
: >memory.txt
for n in anchor "${names[@]}"; do echo "$n $(peak_kb "${cmd[$n]}")" >>memory.txt; done
for ((r = 1; r <= ROUNDS; r++)); do
  for n in "${names[@]}"; do
    a=$(timed "${cmd[anchor]}")
    c=$(timed "${cmd[$n]}")
    echo "$n $a $c" >>times.txt
  done
  for ((i = 0; i < 5; i++)); do
    echo "$(timed "$start_anchor") $(timed "$ours_start")" >>start.txt
  done
done

flock -u 9
echo
echo "Rounds: $ROUNDS   machine: $(nproc) cores, $(uname -m)   work dir: $WORK"
echo "Anchor: djpeg of a 6000x4000 quality-90 JPEG ($(stat -c %s big.jpg) bytes) to /dev/null"
echo "Results: ours $(identify -format '%wx%h' out/ours.ppm 2>/dev/null), thumbnail $(stat -c %s out/ours-thumb.jpg) bytes"
python3 - <<'PY'
import statistics
rows = {}
for line in open("times.txt"):
    n, a, c = line.split()
    rows.setdefault(n, []).append((int(a) / 1000.0, int(c) / 1000.0))
mem = {l.split()[0]: int(l.split()[1]) / 1024.0 for l in open("memory.txt")}
print(f"{'job':16} {'median ms':>10} {'anchor ms':>10} {'x anchor':>9} {'peak MB':>8}")
ratio = {}
for n, pairs in rows.items():
    ratio[n] = statistics.median(c / a for a, c in pairs)
    print(f"{n:16} {statistics.median(c for _, c in pairs):10.1f} {statistics.median(a for a, _ in pairs):10.1f} "
          f"{ratio[n]:9.2f} {mem.get(n, 0):8.1f}")
print(f"{'anchor':16} {'':10} {'':10} {'':9} {mem['anchor']:8.1f}")
def verdict(ok): return "met" if ok else "NOT met"
print()
print(f"goal prepare <= 1.0 x anchor: {ratio['ours-prepare']:.2f} {verdict(ratio['ours-prepare'] <= 1.0)}")
print(f"goal prepare peak <= 40 MB: {mem['ours-prepare']:.1f} {verdict(mem['ours-prepare'] <= 40)}")
print(f"goal thumbnail <= 0.85 x anchor: {ratio['ours-thumb']:.2f} {verdict(ratio['ours-thumb'] <= 0.85)}")
pairs = [(int(a) / 1000.0, int(c) / 1000.0) for a, c in (l.split() for l in open("start.txt"))]
start = statistics.median(c / a for a, c in pairs)
print(f"goal bare start <= 3.0 x djpeg -version: {start:.2f} ({statistics.median(c for _, c in pairs):.1f} ms "
      f"against {statistics.median(a for a, _ in pairs):.1f} ms) {verdict(start <= 3.0)}")
PY
