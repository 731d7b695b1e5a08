#!/usr/bin/env bash
# Lumadex32 - a picture screen saver
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Peak memory of preparing JPEG XL, AVIF and HEIF pictures for a screen:
# lumadex-tool image prepare (the saver's own preparation) on photographs
# of 12 and 24 megapixels and on 8000 x 8000 "bombs" (a flat picture of a
# few kilobytes), one run each under /usr/bin/time (the peak is the same
# from run to run; this is no timing). Prints the peak resident memory,
# the file's size, and the bound the preparation keeps to above the
# photographs' exemption: four screen buffers plus the file.
#
#   bench/decode-peak.sh [WIDTHxHEIGHT]   the screen, default 1920x1080
#   BUILD=dir   the Release build to use (default build-bench)
#
# Goal: every picture either prepared, or refused with the memory message
# at a peak under the bound; photographs (up to 24 megapixels) prepared.
set -euo pipefail
source "$(dirname "$0")/saver-common.sh"
SCREEN=${1:-1920x1080}
SW=${SCREEN%x*}
SH=${SCREEN#*x}
WORK=${WORK:-$(mktemp -d /tmp/lumadex-decode-peak.XXXXXX)}
mkdir -p "$WORK/out"
need_packages libjxl-tools libavif-bin libheif-examples netpbm time
build_targets lumadex-tool lumadex-colour lumadex-jxl-bomb
BOMB=$BUILD/bench/decode_peak/lumadex-jxl-bomb
export QT_QPA_PLATFORM=offscreen

cd "$WORK"
# photo W H SEED: the same photograph-like picture as JPEG XL (lossy and
# lossless), AVIF and HEIF.
photo() {
  local name=p$(($1 * $2 / 1000000))
  [ -f "$name.heic" ] && return 0
  "$GEN" photo "$1" "$2" "$3" "$name.ppm"
  pnmtopng "$name.ppm" > "$name.png"
  cjxl -q 85 "$name.ppm" "$name.jxl" >/dev/null 2>&1
  cjxl -d 0 -e 1 "$name.ppm" "$name-lossless.jxl" >/dev/null 2>&1
  avifenc -j 2 -s 8 "$name.png" "$name.avif" >/dev/null
  heif-enc -q 85 -o "$name.heic" "$name.png" >/dev/null
  rm -f "$name.ppm" "$name.png"
}
photo 4000 3000 8
photo 6000 4000 7
if [ ! -f bomb.heic ]; then
  # A flat grey picture: JPEG XL from a 1000 x 1000 frame upsampled 8 times,
  # AVIF and HEIF by their encoders at their fastest.
  "$BOMB" 8000 8000 bomb.jxl
  ppmmake gray50 8000 8000 | pnmtopng > flat.png
  avifenc -j 2 -s 10 flat.png bomb.avif >/dev/null
  heif-enc -q 50 -o bomb.heic flat.png >/dev/null
  rm -f flat.png
fi

bound_mb() { echo $(( (4 * SW * SH * 4 + $(stat -c %s "$1")) / 1048576 )); }
printf '%-22s %10s %10s %10s  %s\n' picture "file bytes" "peak MB" "bound MB" result
for f in p12.jxl p12-lossless.jxl p12.avif p12.heic p24.jxl p24-lossless.jxl p24.avif p24.heic \
         bomb.jxl bomb.avif bomb.heic; do
  set +e
  lock /usr/bin/time -f %M -o out/peak "$TOOL" image prepare "$f" out/prep.png --screen "$SCREEN" \
    >/dev/null 2>out/err
  status=$?
  set -e
  result=prepared
  peak=$(($(tail -n1 out/peak) / 1024))
  bound=$(bound_mb "$f")
  if [ $status -ne 0 ]; then
    grep -q "too low on memory" out/err && result="refused: memory" || result="failed: $(head -c 80 out/err)"
  fi
  case "$f:$result" in
    p*:prepared) verdict="met (a photograph: decoded whatever the bound)" ;;
    *:prepared|*:refused*) [ "$peak" -le "$bound" ] && verdict=met || verdict="NOT met" ;;
    *) verdict="NOT met" ;;
  esac
  printf '%-22s %10d %10d %10s  %s, %s\n' "$f" "$(stat -c %s "$f")" "$peak" "$bound" "$result" "$verdict"
done
