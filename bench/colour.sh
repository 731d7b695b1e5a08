#!/usr/bin/env bash
# Lumadex32 - a picture screen saver
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Times the colour work of lumadex-colour against GraphicsMagick and
# ImageMagick doing the same jobs, as whole processes that read and write PPM
# files, and compares each with an anchor: a plain full-size djpeg decode of a
# 24-megapixel quality-90 JPEG. The anchor and the contenders run pair by pair
# in every round, so that a busy machine slows both sides of each ratio alike;
# the figures are medians over the rounds.
#
#   bench/colour.sh [ROUNDS]          default 9 rounds
#   BUILD=dir  the Release build to use (default build-bench)
#   HYPERFINE=1  also run hyperfine over the same commands, where installed
#
# Goals, as multiples of the anchor: 236 colours with dithering <= 2.5,
# dithering to the common palette <= 2.0; PSNR after a 1.5-pixel blur no
# worse than GraphicsMagick's.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
ROUNDS=${1:-9}
BUILD=${BUILD:-$ROOT/build-bench}
WORK=${WORK:-$(mktemp -d /tmp/lumadex-colour-bench.XXXXXX)}
mkdir -p "$WORK/out"

# --- peers -----------------------------------------------------------------
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
missing=()
command -v gm >/dev/null || missing+=(graphicsmagick)
[ -x /usr/bin/convert ] || missing+=(imagemagick)
{ command -v djpeg >/dev/null && command -v cjpeg >/dev/null; } || missing+=(libjpeg-turbo-progs)
if [ "${HYPERFINE:-0}" = 1 ] && ! command -v hyperfine >/dev/null; then missing+=(hyperfine); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${missing[@]}"
fi
# ImageMagick by full path: another "convert" may come first on PATH.
IM=/usr/bin/convert
[ -x /usr/bin/magick ] && IM=/usr/bin/magick

# --- our tool ----------------------------------------------------------------
lock() { if command -v flock >/dev/null; then flock /tmp/lumadex-build.lock "$@"; else "$@"; fi; }
lock cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-O3 \
  -DLUMADEX_BENCH=ON >/dev/null
lock cmake --build "$BUILD" --target lumadex-colour >/dev/null
TOOL=$BUILD/bench/imaging_colour/lumadex-colour

# --- pictures, the same every time ------------------------------------------
cd "$WORK"
[ -f photo.ppm ] || "$TOOL" photo 1920 1080 42 photo.ppm
[ -f palette.ppm ] || "$TOOL" palette palette.ppm
if [ ! -f big.jpg ]; then
  "$TOOL" photo 6000 4000 7 big.ppm
  cjpeg -quality 90 -outfile big.jpg big.ppm
  rm -f big.ppm
fi

# --- jobs ----------------------------------------------------------------------
names=(ours-236 gm-236 im-236 ours-map gm-map im-map)
declare -A cmd=(
  [anchor]="djpeg -outfile /dev/null big.jpg"
  [ours-236]="$TOOL reduce 236 photo.ppm out/ours-236.ppm"
  [gm-236]="gm convert photo.ppm -colors 236 -dither out/gm-236.ppm"
  [im-236]="$IM photo.ppm -dither FloydSteinberg -colors 236 out/im-236.ppm"
  [ours-map]="$TOOL map photo.ppm out/ours-map.ppm"
  [gm-map]="gm convert photo.ppm -dither -map palette.ppm out/gm-map.ppm"
  [im-map]="$IM photo.ppm -dither FloydSteinberg -remap palette.ppm out/im-map.ppm"
)

now_us() { local t=${EPOCHREALTIME/./}; echo "${t#0}"; }
timed() {  # prints microseconds of one run of the command
  local t0 t1
  t0=$(now_us)
  eval "$1" >/dev/null
  t1=$(now_us)
  echo $((t1 - t0))
}

# One warm-up of everything, then the rounds: anchor, contender, anchor, ...
for n in anchor "${names[@]}"; do eval "${cmd[$n]}" >/dev/null; done
: >times.txt
for ((r = 1; r <= ROUNDS; r++)); do
  for n in "${names[@]}"; do
    a=$(timed "${cmd[anchor]}")
    c=$(timed "${cmd[$n]}")
    echo "$n $a $c" >>times.txt
  done
done

read -r resize_cpu_ms resize_wall_ms < <("$TOOL" time-resize 3000 2000 1620 1080 15)

# --- report --------------------------------------------------------------------
echo
echo "Rounds: $ROUNDS   machine: $(nproc) cores, $(uname -m)   work dir: $WORK"
echo "Anchor: djpeg of a 6000x4000 quality-90 JPEG ($(stat -c %s big.jpg) bytes) to /dev/null"
echo "Contenders on a 1920x1080 photo-like PPM, reading and writing PPM"
echo
for n in "${names[@]}"; do
  psnr=$("$TOOL" psnr photo.ppm "out/$n.ppm")
  colours=$(gm identify -format '%k' "out/$n.ppm" 2>/dev/null || echo '?')
  echo "$n $psnr $colours"
done >quality.txt

python3 - "$resize_cpu_ms" "$resize_wall_ms" <<'PY'
import statistics, sys
resize_ms, resize_wall = float(sys.argv[1]), float(sys.argv[2])
rows = {}
for line in open("times.txt"):
    n, a, c = line.split()
    rows.setdefault(n, []).append((int(a) / 1000.0, int(c) / 1000.0))
quality = {l.split()[0]: l.split()[1:] for l in open("quality.txt")}
anchors = [a for v in rows.values() for a, _ in v]
anchor = statistics.median(anchors)
print(f"{'job':10} {'median ms':>10} {'anchor ms':>10} {'x anchor':>9} {'PSNR dB':>8} {'colours':>8}")
ratio = {}
for n, pairs in rows.items():
    ratio[n] = statistics.median(c / a for a, c in pairs)
    print(f"{n:10} {statistics.median(c for _, c in pairs):10.1f} "
          f"{statistics.median(a for a, _ in pairs):10.1f} {ratio[n]:9.2f} "
          f"{float(quality[n][0]):8.2f} {quality[n][1]:>8}")
print(f"{'resample':10} {resize_ms:10.1f} {anchor:10.1f} {resize_ms / anchor:9.3f}   "
      f"(3000x2000 -> 1620x1080 in memory, one core: processor time; wall {resize_wall:.1f} ms)")
print()
def verdict(ok): return "met" if ok else "NOT met"
print(f"goal 236 colours <= 2.5 x anchor: {ratio['ours-236']:.2f} {verdict(ratio['ours-236'] <= 2.5)}")
print(f"goal palette map <= 2.0 x anchor: {ratio['ours-map']:.2f} {verdict(ratio['ours-map'] <= 2.0)}")
for job, peer in (("ours-236", "gm-236"), ("ours-map", "gm-map")):
    ours, theirs = float(quality[job][0]), float(quality[peer][0])
    print(f"goal PSNR {job} >= {peer}: {ours:.2f} vs {theirs:.2f} dB {verdict(ours >= theirs)}")
PY

if [ "${HYPERFINE:-0}" = 1 ]; then
  echo
  echo "hyperfine, same commands (each run back to back, not interleaved):"
  hyperfine -N --warmup 1 --runs "$ROUNDS" --style basic \
    "${cmd[anchor]}" "${cmd[ours-236]}" "${cmd[gm-236]}" "${cmd[ours-map]}" "${cmd[gm-map]}" \
    --export-json hyperfine.json >/dev/null
  python3 - <<'PY'
import json
r = json.load(open("hyperfine.json"))["results"]
base = r[0]["median"]
for x in r:
    print(f"{x['median'] * 1000:8.1f} ms  {x['median'] / base:5.2f} x  {x['command']}")
PY
fi
