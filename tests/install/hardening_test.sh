#!/usr/bin/env bash
# The programs carry the distributions' hardening: relocations read-only
# and bound at start (RELRO, BIND_NOW), stack protection, and the checked
# forms of the C library's string and memory functions.
# Usage: hardening_test.sh PROGRAM...
set -euo pipefail
failed=0
for program in "$@"; do
  name=$(basename "$program")
  readelf -lW "$program" | grep -q GNU_RELRO || { echo "$name: no RELRO segment"; failed=1; }
  readelf -dW "$program" | grep -qE 'BIND_NOW|FLAGS.*\bNOW\b' || { echo "$name: not bound at start (no BIND_NOW)"; failed=1; }
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q '__stack_chk_fail' <<<"$symbols" || { echo "$name: no stack protection"; failed=1; }
  grep -qE '__[a-z_]+_chk(@|$| )' <<<"$symbols" || { echo "$name: no fortified functions"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "every program is hardened"
exit "$failed"
