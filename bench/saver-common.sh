# Lumadex32 - a picture screen saver
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Shared by the saver's benchmarks (sourced, not run): the packages they
# need, the Release build with the benchmarks, the pictures, and a saver
# running on an X server of its own.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
# Installs the Debian packages given that are not installed yet.
need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

# Builds and measures under the shared lock, so that no build disturbs a
# measurement and no measurement a build.
lock() { if command -v flock >/dev/null; then flock /tmp/lumadex-build.lock "$@"; else "$@"; fi; }

# Configures the Release build with the benchmarks and builds the targets given.
build_targets() {
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    lock cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-O3 \
      -DLUMADEX_BENCH=ON >/dev/null
  else
    lock cmake "$BUILD" -DLUMADEX_BENCH=ON >/dev/null
  fi
  lock cmake --build "$BUILD" --target "$@" >/dev/null
}

TOOL=$BUILD/src/tool/lumadex-tool
SAVER=$BUILD/src/startup/lumadex32
GEN=$BUILD/bench/imaging_colour/lumadex-colour

# make_photo W H SEED OUT.jpg: a photograph-like quality-90 JPEG.
make_photo() {
  [ -f "$4" ] && return 0
  "$GEN" photo "$1" "$2" "$3" "$4.ppm"
  cjpeg -quality 90 -outfile "$4" "$4.ppm"
  rm -f "$4.ppm"
}

# make_bitmap W H OUT.bmp: a 24-bit bitmap of colour bands.
make_bitmap() {
  [ -f "$3" ] && return 0
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
row = (w * 3 + 3) & ~3
data = bytearray()
for y in range(h):
    line = bytearray()
    for x in range(w):
        line += bytes(((x * 255 // w) & 255, 160, (40 + y) & 255))
    data += line + bytes(row - len(line))
head = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(out, 'wb').write(head + info + data)
PY
}

# The saver's own folders under $WORK/home, its settings made with the tool.
saver_env() {
  export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/config XDG_DATA_HOME=$WORK/home/data
  export XDG_RUNTIME_DIR=$WORK/home DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/home/no-bus
  mkdir -p "$HOME"
  chmod 700 "$HOME"
}
tool() { QT_QPA_PLATFORM=offscreen "$TOOL" "$@" >/dev/null; }

# make_queue QUEUE FILE...: a queue of the files, made the current one, the
# first picture shown as the saver starts.
make_queue() {
  local q=$1
  shift
  rm -f "$q"
  tool queue new "$q"
  tool queue add "$q" "$@"
  tool settings set QueueName "$q"
  tool settings set EnterImage Next
}

XVFB_PID=
SAVER_PID=
# start_x WxH: an X server of our own; sets DISPLAY.
start_x() {
  local fifo=$WORK/displayfd
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1x24" -br -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
  XVFB_PID=$!
  local n
  read -r n <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$n"
}
# start_saver [VAR=VALUE ...]: the saver full screen, its marks in $WORK/marks.
start_saver() {
  rm -f "$WORK/marks"
  env "$@" LUMADEX32_START_MARKS="$WORK/marks" QT_QPA_PLATFORM=xcb "$SAVER" /S 2>/dev/null &
  SAVER_PID=$!
}
stop_all() {
  if [ -n "$SAVER_PID" ]; then
    kill -9 "$SAVER_PID" 2>/dev/null || true
    wait "$SAVER_PID" 2>/dev/null || true
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  SAVER_PID=
  XVFB_PID=
}
# wait_mark NAME COUNT SECONDS: waits until the saver has written COUNT
# marks NAME; false when it has not within SECONDS.
wait_mark() {
  local end=$((SECONDS + $3)) n
  while :; do
    n=$(grep -c "^$1 " "$WORK/marks" 2>/dev/null || true)
    [ "${n:-0}" -ge "$2" ] && return 0
    [ $SECONDS -ge $end ] && return 1
    kill -0 "$SAVER_PID" 2>/dev/null || return 1
    sleep 0.2
  done
}
