#!/bin/bash
# Completes zarnik-cli command lines with its bash completion, as bash
# would on Tab: a dash offers exactly the options that zarnik-cli --help
# lists, anything else (and everything after "--") offers files and folders.
#
# Usage: completion_test.sh ZARNIK_CLI COMPLETION_FILE
set -euo pipefail

cli=$1
completion=$2
fail() { echo "completion: $*" >&2; exit 1; }

source /usr/share/bash-completion/bash_completion
source "$completion"
function=$(complete -p zarnik-cli | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[[ -n $function ]] || fail "loading $completion registers no completion for zarnik-cli"

# Sets COMPREPLY for the command line WORD..., the last word being the one
# under the cursor, and prints the offers one a line, sorted.
offers() {
  COMP_WORDS=(zarnik-cli "$@")
  COMP_CWORD=$#
  COMP_LINE="zarnik-cli $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function" zarnik-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

# The options of --help: its lines that begin with blanks and a dash, up to
# the description, without values ("--output=FILE").
help_options=$("$cli" --help | grep -E '^[[:space:]]+-' | sed -E 's/^[[:space:]]+//; s/(  |\t).*//' | tr ', ' '\n\n' |
  sed 's/[=[].*//' | grep -E '^--?[[:alnum:]]' | sort -u)
[[ $(wc -l <<<"$help_options") -ge 4 ]] || fail "found too few options in --help: $help_options"

[[ $(offers -) == "$help_options" ]] ||
  fail "a dash offers"$'\n'"$(offers -)"$'\n'"but --help lists"$'\n'"$help_options"
[[ $(offers --rec) == --recursive ]] || fail "--rec offers '$(offers --rec)', not --recursive"
[[ $(offers maps.bsp -) == "$help_options" ]] || fail "options are not offered after a file"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir "maps folder"
touch "map one.bsp" ./-odd.bsp notes.txt
[[ $(offers -r ma) == $'map one.bsp\nmaps folder' ]] || fail "'ma' offers '$(offers -r ma)'"
[[ $(offers -- -) == -odd.bsp ]] || fail "after --, a dash offers '$(offers -- -)', not the file -odd.bsp"
echo "completion: options from --help, then files and folders"
