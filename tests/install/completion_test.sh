#!/bin/bash
# Completes a program's command lines with its bash, zsh and fish
# completion, as each shell would on Tab: a dash offers exactly the options
# that the program's --help lists, anything else (and, in bash and zsh,
# everything after "--") offers files and folders.
#
# Usage: completion_test.sh PROGRAM NAME COMPLETION_FOLDER
#   COMPLETION_FOLDER holds bash/NAME, zsh/_NAME and fish/NAME.fish.
set -euo pipefail

program=$(realpath "$1")
name=$2
folder=$(realpath "$3")
fail() { echo "completion of $name: $*" >&2; exit 1; }

# The options of --help: its lines that begin with blanks and a dash, up to
# the description, without values ("--output=FILE").
help_options=$("$program" --help | grep -E '^[[:space:]]+-' | sed -E 's/^[[:space:]]+//; s/(  |\t).*//' |
  tr ', ' '\n\n' | sed 's/[=[].*//' | grep -E '^--?[[:alnum:]]' | sort -u)
[[ $(wc -l <<<"$help_options") -ge 3 ]] || fail "found too few options in --help: $help_options"
long_option=$(grep -E '^--' <<<"$help_options" | head -1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir "maps folder"
touch "map one.bsp" ./-odd.bsp notes.txt

# bash: the completion function called as bash calls it.
source /usr/share/bash-completion/bash_completion
source "$folder/bash/$name"
function=$(complete -p "$name" | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[[ -n $function ]] || fail "loading the bash completion registers no completion for $name"
bash_offers() {
  COMP_WORDS=("$name" "$@")
  COMP_CWORD=$#
  COMP_LINE="$name $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function" "$name" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

# zsh: the completion file run with zsh's completion calls standing in,
# each printing what it offers of what matches the word, as zsh would.
zsh_offers() {
  zsh -f -c '
    compadd() { [[ $1 == -a ]] && print -rl -- ${(M)${(P)2}:#${PREFIX}*}; }
    _files() { print -rl -- ${PREFIX}*(N); }
    words=("$0" "$@"); CURRENT=${#words}; PREFIX=${words[CURRENT]}
    source "$COMPLETION"' "$name" "$@" | sort
}

# fish: its own completion of a command line.
fish_offers() {
  fish --no-config -c "source '$folder/fish/$name.fish'; complete -C \"$*\"" | sed 's/\t.*//' | sort
}

for shell in bash zsh fish; do
  export COMPLETION=$folder/zsh/_$name
  offers() {
    case $shell in
      bash) bash_offers "$@" ;;
      zsh) zsh_offers "$@" ;;
      fish) fish_offers "$name $*" ;;
    esac
  }
  # fish offers the files that begin with a dash beside the options.
  dash_offers=$help_options
  [[ $shell == fish ]] && dash_offers=$(printf '%s\n%s\n' "$help_options" -odd.bsp | sort)
  [[ $(offers -) == "$dash_offers" ]] ||
    fail "in $shell a dash offers"$'\n'"$(offers -)"$'\n'"not"$'\n'"$dash_offers"
  [[ $(offers "${long_option:0:4}") == "$(grep -E "^${long_option:0:4}" <<<"$help_options")" ]] ||
    fail "in $shell ${long_option:0:4} offers '$(offers "${long_option:0:4}")'"
  [[ $(offers "map one.bsp" -) == "$dash_offers" ]] || fail "in $shell options are not offered after a file"
  offered=$(offers ma)
  [[ $offered == $'map one.bsp\nmaps folder' || $offered == $'map one.bsp\nmaps folder/' ]] ||
    fail "in $shell 'ma' offers '$offered'"
  if [[ $shell != fish ]]; then
    [[ $(offers -- -) == -odd.bsp ]] || fail "in $shell after --, a dash offers '$(offers -- -)', not the file -odd.bsp"
  fi
done
echo "completion of $name: options from --help, then files and folders, in bash, zsh and fish"
