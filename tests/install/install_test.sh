#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks that the installed
# program finds its support files through its own machine-wide store, then
# removes what was installed and checks that no file is left.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
config=$(mktemp -d)
trap 'rm -rf "$prefix" "$config"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
manifest="$build/install_manifest.txt"
support=$(XDG_CONFIG_HOME="$config" "$prefix/bin/lumadex-tool" settings --root machine get FilePath)
[ "$support" = "$prefix/share/lumadex32/support" ] || { echo "FilePath is '$support'"; exit 1; }
while read -r f; do
  [ -n "$f" ] || continue
  [ -f "$support/$f" ] || { echo "support file $f missing"; exit 1; }
done < <(grep -v '^#' "$support/support.lst")
[ -x "$prefix/bin/lumadex32" ] && [ -x "$prefix/bin/lumadex32-guard" ] || { echo "programs missing"; exit 1; }
grep -q '^Exec=lumadex32 /C$' "$prefix/share/applications/lumadex32.desktop" || { echo "desktop entry wrong"; exit 1; }

xargs -d '\n' rm -f < "$manifest"
left=$(find "$prefix" -type f | wc -l)
[ "$left" -eq 0 ] || { echo "$left files left after removing the install"; find "$prefix" -type f; exit 1; }
echo "installed, found the support files, removed cleanly"
