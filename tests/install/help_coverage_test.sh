#!/usr/bin/env bash
# The man pages and the bash completion name every command and option that
# the programs' own --help lists, each in the place that belongs to it, so
# that the three cannot drift apart.
# Usage: help_coverage_test.sh LUMADEX-TOOL LUMADEX32 DATA-DIR
set -euo pipefail
tool=$1 saver=$2 data=$3
missing=0

# A man page's words in bold (the macro lines .B, .BI, .BR, .RB, .IB), with
# "\-" read as "-", one a line; $2 limits it to one section.
bold_words() {
  sed 's/\\-/-/g' "$1" |
    awk -v want="$2" '/^\.SH /{sect=substr($0,5); gsub(/"/,"",sect)} want=="" || sect==want' |
    grep -E '^\.(B|BI|BR|RB|IB) ' | sed -E 's/^\.[A-Z]+ //' | tr -s ' "{}[]|,;()' '\n'
}

# The lines of one branch of the completion's "case $group in".
completion_branch() {
  awk -v g="$1" '$0 ~ "^        " g "\\)$" {on=1; next} on && /^            ;;$/ {exit} on' \
    "$data/completion/lumadex-tool"
}

need() {  # need WORD WORDS-ONE-A-LINE WHERE
  if ! grep -qxF -- "$1" <<<"$2"; then
    echo "missing: '$1' in $3"
    missing=1
  fi
}

# The commands of a usage text (a word indented by two blanks at the start
# of a line) and its options.
help_commands() { grep -E '^  [a-z][a-z-]*( |$)' | awk '{print $1}'; }
help_options() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }
words_of() { tr -s ' \t"'"'"'{}[]|=()' '\n'; }

declare -A section=(
  [settings]=SETTINGS [password]=PASSWORD [queue]=QUEUES [image]=PICTURES
  [migrate]="MIGRATING FROM WINDOWS" [desktop]=DESKTOP [demo]="OTHER COMMANDS"
  [gamma-picture]="OTHER COMMANDS")

top=$("$tool" --help)
groups=$(grep -oE -- '^(usage: )? *lumadex-tool [a-z][a-z-]*' <<<"$top" | awk '{print $NF}')
[ -n "$groups" ] || { echo "no commands in lumadex-tool --help"; exit 1; }
synopsis=$(bold_words "$data/man/lumadex-tool.1" SYNOPSIS)
top_completion=$(grep -oE "compgen -W '[^']*'" "$data/completion/lumadex-tool" | head -1 | words_of)
for opt in $(help_options <<<"$top"); do
  need "$opt" "$synopsis" "lumadex-tool(1) SYNOPSIS"
  need "$opt" "$top_completion" "the completion of the first word"
done
for g in $groups; do
  need "$g" "$synopsis" "lumadex-tool(1) SYNOPSIS"
  need "$g" "$top_completion" "the completion of the first word"
  [ -n "${section[$g]:-}" ] || { echo "no man page section known for '$g'"; missing=1; continue; }
  usage=$("$tool" "$g" --help)
  page=$(bold_words "$data/man/lumadex-tool.1" "${section[$g]}")
  branch=$(completion_branch "$g" | words_of)
  [ -n "$branch" ] || { echo "missing: a completion branch for '$g'"; missing=1; }
  for w in $(help_commands <<<"$usage") $(help_options <<<"$usage"); do
    need "$w" "$page" "lumadex-tool(1) ${section[$g]}"
    need "$w" "$branch" "the completion of '$g'"
  done
done

# --help and -h give the usage wherever they stand, before any word is taken
# for a path: nothing is made in the working folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for g in $groups; do
  for args in "--help" "-h" "some-folder --help" "some-folder -h"; do
    # shellcheck disable=SC2086
    out=$(cd "$scratch" && "$tool" "$g" $args) || { echo "lumadex-tool $g $args: exit status $?"; missing=1; }
    grep -q "^usage: lumadex-tool $g" <<<"$out" || { echo "lumadex-tool $g $args: no usage"; missing=1; }
  done
done
[ -z "$(ls -A "$scratch")" ] || { echo "--help made files: $(ls -A "$scratch")"; missing=1; }
"$tool" --version | grep -qE '^lumadex-tool [0-9]' || { echo "lumadex-tool --version: no version"; missing=1; }
"$saver" --version | grep -qE '[0-9]+\.[0-9]+' || { echo "lumadex32 --version: no version"; missing=1; }

# lumadex32(1) holds every switch of lumadex32 --help.
options=$(bold_words "$data/man/lumadex32.1" OPTIONS)
for w in $("$saver" --help | grep -oE -- '(^|[ ,])(/[A-Z]|--?[a-z][a-z-]*)' | tr -d ' ,' | sort -u); do
  need "$w" "$options" "lumadex32(1) OPTIONS"
done

[ "$missing" -eq 0 ] || exit 1
echo "man pages and completion cover every command and option of --help, and every command takes --help"
