#!/usr/bin/env bash
# The desktop entry, the AppStream metadata and the man pages pass the
# checkers that distributions run on them.
set -euo pipefail
data=$1
desktop-file-validate "$data/lumadex32.desktop"
appstreamcli validate --no-net "$data"/metainfo/*.metainfo.xml
for page in "$data"/man/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
  lexgrog "$page" >/dev/null || { echo "$page: no NAME section that whatis can read"; exit 1; }
done
echo "desktop entry, metadata and man pages are valid"
