#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks that the installed
# program finds its support files through its own machine-wide store, then
# removes what was installed and checks that no file is left.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
config=$(mktemp -d)
kept=$(mktemp)
manifest=$(mktemp)
# An install rewrites the build's manifest, which "make uninstall" reads: the
# manifest of a real install is put back afterwards.
if [ -f "$build/install_manifest.txt" ]; then cp "$build/install_manifest.txt" "$kept"; else : > "$kept.none"; fi
restore() {
  if [ -f "$kept.none" ]; then rm -f "$build/install_manifest.txt" "$kept.none"; else cp "$kept" "$build/install_manifest.txt"; fi
  rm -f "$kept"
}
trap 'restore; rm -rf "$prefix" "$config" "$manifest"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
cp "$build/install_manifest.txt" "$manifest"
support=$(XDG_CONFIG_HOME="$config" "$prefix/bin/lumadex-tool" settings --root machine get FilePath)
[ "$support" = "$prefix/share/lumadex32/support" ] || { echo "FilePath is '$support'"; exit 1; }
while read -r f; do
  [ -n "$f" ] || continue
  [ -f "$support/$f" ] || { echo "support file $f missing"; exit 1; }
done < <(grep -v '^#' "$support/support.lst")
[ -x "$prefix/bin/lumadex32" ] && [ -x "$prefix/bin/lumadex32-guard" ] || { echo "programs missing"; exit 1; }
# The codec modules load from the program's library folder, not the build tree.
modules=$("$prefix/bin/lumadex-tool" image info --modules) || { echo "a codec module does not load:"; echo "$modules"; exit 1; }
[ "$(grep -c ": $prefix/lib/lumadex32/modules/liblumadex-codec-.*\.so: loaded$" <<<"$modules")" -eq 6 ] ||
  { echo "codec modules not loaded from $prefix/lib/lumadex32/modules:"; echo "$modules"; exit 1; }
grep -q '^Exec=lumadex32 /C$' "$prefix/share/applications/lumadex32.desktop" || { echo "desktop entry wrong"; exit 1; }

for page in lumadex32 lumadex-tool lumadex32-guard; do
  [ -f "$prefix/share/man/man1/$page.1.gz" ] || { echo "man page $page missing"; exit 1; }
done

xargs -d '\n' rm -f < "$manifest"
bash "$(dirname "$0")/../../scripts/remove-empty-dirs" "$prefix" < "$manifest"
left=$(find "$prefix" -mindepth 1 | wc -l)
[ "$left" -eq 0 ] || { echo "$left files or folders left after removing the install"; find "$prefix" -mindepth 1; exit 1; }
echo "installed, found the support files, removed cleanly"
