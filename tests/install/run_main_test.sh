#!/usr/bin/env bash
# "make run" for a user with no queue shows the demo at the demo's pace, on
# settings of that run only: afterwards the user's settings are as before
# (none at all for a new user, the user's own values for one who has some).
# Usage: run_main_test.sh SOURCE-DIR LUMADEX-TOOL
set -euo pipefail
source_dir=$1 tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share DISPLAY=:99
unset LUMADEX32_USER_STORE
mkdir -p "$HOME" "$work/build/src/tool" "$work/build/src/startup"
ln -s "$tool" "$work/build/src/tool/lumadex-tool"
# The saver stands in: it records the settings it would run with.
cat >"$work/build/src/startup/lumadex32" <<STUB
#!/usr/bin/env bash
{ "$tool" settings get QueueName; "$tool" settings get SCTime; } >"$work/saw"
STUB
chmod +x "$work/build/src/startup/lumadex32"
store=$XDG_CONFIG_HOME/lumadex32/user.reg
failed=0
check() { [ "$1" = "$2" ] || { echo "$3: '$1', expected '$2'"; failed=1; }; }

# A new user: the demo runs at its pace, and no settings are left behind.
BUILD=$work/build bash "$source_dir/scripts/run-main" >/dev/null
check "$(cat "$work/saw")" "$XDG_DATA_HOME/lumadex32/demo/demo.qu2"$'\n'"5" "the demo run's settings"
check "$(ls "$store" 2>/dev/null || true)" "" "a new user's settings store"

# A user with settings of their own and a pace asked for this run.
"$tool" settings set SCTime 40
"$tool" settings set EffectNumber 3
before=$(cat "$store")
DEMO_PACE=2 BUILD=$work/build bash "$source_dir/scripts/run-main" >/dev/null
check "$(tail -1 "$work/saw")" "2" "DEMO_PACE"
check "$(cat "$store")" "$before" "the user's settings"
[ "$failed" -eq 0 ] && echo "make run leaves the user's settings as they were"
exit "$failed"
