#!/usr/bin/env bash
# Lumadex32 - a picture screen saver
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Times "queue sync" over a tree of 6000 pictures in 200 folders against
# "find DIR -type f | wc -l" over the same tree: the walk alone, with no file
# opened. Two syncs are timed: the first (an empty queue takes all 6000
# pictures) and a repeat (all 6000 kept, nothing written but the header).
# The pictures are small files with real headers (bitmap, JPEG and PNG
# signatures): the sync reads only the first bytes of each.
# Uses hyperfine when it is installed, else a timed loop.
#   bench/folder-sync.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
tool=$build/src/tool/lumadex-tool
[ -x "$tool" ] || { echo "build lumadex-tool first (in $build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The followed folders are remembered in a settings store of this run only.
export LUMADEX32_USER_STORE=$work/user.reg

tree=$work/pictures
for f in $(seq 1 200); do
  d=$tree/$((2000 + f / 20))/roll-$f
  mkdir -p "$d"
  for p in $(seq 1 30); do
    case $((p % 3)) in
      0) printf 'BM\066\000\000\000\000\000\000\000\066\000\000\000' > "$d/IMG_$p.bmp" ;;
      1) printf '\377\330\377\340\000\020JFIF\000' > "$d/IMG_$p.jpg" ;;
      2) printf '\211PNG\r\n\032\n\000\000\000\rIHDR' > "$d/IMG_$p.png" ;;
    esac
  done
done
echo "tree: $(find "$tree" -type f | wc -l) files in $(find "$tree" -mindepth 2 -type d | wc -l) folders"

"$tool" queue new "$work/empty.qu2" >/dev/null
cp "$work/empty.qu2" "$work/full.qu2"
"$tool" queue sync "$work/full.qu2" "$tree" --recursive | tail -n 1

first_cmd="cp $work/empty.qu2 $work/q.qu2 && $tool queue sync $work/q.qu2 $tree --recursive > /dev/null"
repeat_cmd="$tool queue sync $work/full.qu2 > /dev/null"
find_cmd="find $tree -type f | wc -l > /dev/null"

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 1 --runs 10 "$first_cmd" "$repeat_cmd" "$find_cmd"
  exit 0
fi

runs=10
time_ms() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do bash -c "$1"; done
  end=$(date +%s%N)
  echo $(( (end - start) / runs / 1000000 ))
}
bash -c "$find_cmd"  # warm the cache
echo "first sync, 6000 pictures added: $(time_ms "$first_cmd") ms per run (mean of $runs)"
echo "repeat sync, 6000 kept:          $(time_ms "$repeat_cmd") ms per run (mean of $runs)"
echo "find | wc -l of the same tree:   $(time_ms "$find_cmd") ms per run (mean of $runs)"
