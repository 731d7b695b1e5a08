#!/usr/bin/env bash
# Times "queue list" of a 6000-entry queue against reading the same file
# with cat. Uses hyperfine when it is installed, else a timed loop.
#   bench/queue-list.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac

if [ -x "$build/src/tool/lumadex-tool" ]; then
  tool=("$build/src/tool/lumadex-tool" queue)
elif [ -x "$build/tests/queue/queue_tool" ]; then
  tool=("$build/tests/queue/queue_tool")
else
  echo "build the tool first (lumadex-tool or queue_tool in $build)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'x' > "$work/picture.bmp"
"${tool[@]}" new "$work/big.qu2" >/dev/null
# 6000 additions of the same picture, in a few batches to keep the command line short.
for _ in 1 2 3 4 5 6; do
  # shellcheck disable=SC2046
  "${tool[@]}" add "$work/big.qu2" $(yes "$work/picture.bmp" | head -n 1000) >/dev/null
done
"${tool[@]}" check "$work/big.qu2"
echo "queue file: $(stat -c %s "$work/big.qu2") bytes"

list_cmd="${tool[*]} list $work/big.qu2 > /dev/null"
cat_cmd="cat $work/big.qu2 > /dev/null"

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 3 --runs 30 "$list_cmd" "$cat_cmd"
  exit 0
fi

runs=30
time_ms() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do bash -c "$1"; done
  end=$(date +%s%N)
  echo $(( (end - start) / runs / 1000 ))
}
bash -c "$list_cmd"; bash -c "$cat_cmd"  # warm the cache
list_us=$(time_ms "$list_cmd")
cat_us=$(time_ms "$cat_cmd")
echo "queue list, 6000 entries: ${list_us} us per run (mean of $runs)"
echo "cat of the same file:     ${cat_us} us per run (mean of $runs)"
