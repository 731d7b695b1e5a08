#!/usr/bin/env bash
# Lumadex32 - a picture screen saver
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Times lumadex-tool's decode of WebP, AVIF, HEIF and JPEG XL files against
# each library's own command-line decoder on the same file (dwebp, avifdec,
# heif-convert, djxl), as whole processes with farm-bench: the two commands
# run in turn, the ratio is taken pair by pair, and the figures quoted are
# medians. Both sides write the same kind of file: PPM where the library's
# tool can (dwebp, djxl), PNG where it cannot (avifdec, heif-convert).
# Then the preparation of the 24-megapixel HEIC and AVIF for a 1920x1080
# screen against the library's tool piped into a resize (pamscale).
#
#   bench/modern-formats.sh [RUNS] [WIDTHxHEIGHT]   default 5 runs, 6000x4000
#   BUILD=dir   the build to use (default build-bench, configured Release)
#
# Goals: our decode within 1.1 x the library's tool; preparation ahead of
# every peer pipeline.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-5}
SIZE=${2:-6000x4000}
W=${SIZE%x*}
H=${SIZE#*x}
BUILD=${BUILD:-$ROOT/build-bench}
WORK=${WORK:-$(mktemp -d /tmp/lumadex-modern-bench.XXXXXX)}
mkdir -p "$WORK/out"

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
missing=()
command -v dwebp >/dev/null || missing+=(webp)
command -v avifdec >/dev/null || missing+=(libavif-bin)
command -v heif-convert >/dev/null || missing+=(libheif-examples)
command -v djxl >/dev/null || missing+=(libjxl-tools)
command -v pamscale >/dev/null || missing+=(netpbm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${missing[@]}"
fi

lock() { if command -v flock >/dev/null; then flock /tmp/lumadex-build.lock "$@"; else "$@"; fi; }
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  lock cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMADEX_BENCH=ON >/dev/null
else
  lock cmake "$BUILD" -DLUMADEX_BENCH=ON >/dev/null
fi
lock cmake --build "$BUILD" --target lumadex-tool lumadex-colour >/dev/null
TOOL=$BUILD/src/tool/lumadex-tool
GEN=$BUILD/bench/imaging_colour/lumadex-colour
export QT_QPA_PLATFORM=offscreen

cd "$WORK"
if [ ! -f big.jxl ]; then
  "$GEN" photo "$W" "$H" 7 big.ppm
  cwebp -quiet -q 85 big.ppm -o big.webp
  dwebp -quiet big.webp -o big.png
  avifenc -j 2 -s 8 big.png big.avif >/dev/null
  heif-enc -q 85 -o big.heic big.png >/dev/null
  cjxl -q 85 big.ppm big.jxl >/dev/null 2>&1
fi

# bench TITLE BASELINE COMMAND...: COMMAND is A, BASELINE is B.
bench() {
  echo "== $1"
  local vs=$2
  shift 2
  farm-bench -n "$RUNS" --timeout 900 --vs "$vs" -- "$@" | grep -E "wall|A/B|ratio|peak|exit" || true
}

bench "WebP: lumadex-tool (A) vs dwebp (B)" "dwebp -quiet big.webp -ppm -o out/b.ppm" \
  "$TOOL" image decode big.webp out/a.ppm
bench "AVIF: lumadex-tool (A) vs avifdec (B)" "avifdec -j 1 big.avif out/b.png" "$TOOL" image decode big.avif out/a.png
bench "HEIF: lumadex-tool (A) vs heif-convert (B)" "heif-convert big.heic out/b.png" \
  "$TOOL" image decode big.heic out/a.png
bench "JPEG XL: lumadex-tool (A) vs djxl (B)" "djxl --num_threads=0 big.jxl out/b.ppm" \
  "$TOOL" image decode big.jxl out/a.ppm

for f in heic avif; do
  case $f in
    heic) peer="heif-convert big.heic out/p.png && pngtopnm out/p.png" ;;
    avif) peer="avifdec -j 1 big.avif out/p.png && pngtopnm out/p.png" ;;
  esac
  bench "Prepare $f for 1920x1080: lumadex-tool (A) vs peer pipeline (B)" \
    "sh -c '$peer | pamscale -xyfit 1920 1080 | pnmtopng > out/peer.png'" \
    "$TOOL" image prepare "big.$f" out/prep.png --screen 1920x1080
done
