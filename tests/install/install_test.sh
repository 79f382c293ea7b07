#!/bin/bash
# Installs the build into a fresh folder and checks what a desktop needs:
# both programs, a valid desktop entry of one main category and its icon in
# the hicolor theme, AppStream metadata that software centres read,
# the types that make Zarnik the program that opens a map and a pack,
# manual pages that man reads without a warning, and both programs' bash,
# zsh and fish completion where each shell looks for it.
#
# Usage: install_test.sh BUILD_FOLDER
set -euo pipefail

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null

fail() { echo "install: $*" >&2; exit 1; }

for program in zarnik zarnik-cli; do
  [[ -x $prefix/bin/$program ]] || fail "bin/$program is missing"
done
entry=$prefix/share/applications/zarnik.desktop
[[ -f $entry ]] || fail "the desktop entry is missing"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -qx 'Name=Zarnik' "$entry" || fail "the entry has not the name Zarnik"
grep -qx 'Comment=Upgrades the BSP46 to BSP47!' "$entry" || fail "the entry has not the program's comment"
grep -qE '^Categories=(.*;)?Game;' "$entry" || fail "the entry is not in the Game category"
grep -qx 'MimeType=application/x-quake3-bsp;application/x-quake3-pk3;' "$entry" ||
  fail "the entry does not name the types of a map and a pack"
grep -qE '^Keywords=(.*;)?map;' "$entry" || fail "the entry has no keywords a search finds it by"
grep -qxE 'Categories=Game;' "$entry" || fail "the entry names more than one main category"
[[ -f $prefix/share/mime/packages/zarnik.xml ]] || fail "the definition of the map's and the pack's types is missing"
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[[ ${#metainfo[@]} -eq 1 && -f ${metainfo[0]} ]] || fail "no AppStream metadata in share/metainfo"
appstreamcli validate --no-net "${metainfo[0]}" >/dev/null || fail "the AppStream metadata does not validate"
grep -q '<launchable type="desktop-id">zarnik.desktop</launchable>' "${metainfo[0]}" ||
  fail "the AppStream metadata does not name the desktop entry"
for type in application/x-quake3-bsp application/x-quake3-pk3; do
  grep -qx "    <mediatype>$type</mediatype>" "${metainfo[0]}" || fail "the AppStream metadata does not provide $type"
done
source "$(dirname "$0")/mime_check.sh"
check_file_types "$prefix/share" "$prefix/scratch"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ $exec_line == 'zarnik %f' ]] || fail "the entry runs '$exec_line', not 'zarnik %f' (the file opened with it)"
[[ -x $prefix/bin/${exec_line%% *} ]] || fail "the entry runs '${exec_line%% *}', which is not installed"
icon_name=$(sed -n 's/^Icon=//p' "$entry")
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256; do
  [[ -f $prefix/share/icons/hicolor/$size/apps/$icon_name.png ]] || fail "no $size icon named $icon_name"
done
for program in zarnik zarnik-cli; do
  page=$prefix/share/man/man1/$program.1.gz
  [[ -f $page ]] || fail "the manual page $program(1) is missing"
  whatis=$(lexgrog "$page") || fail "lexgrog finds no NAME section in $program(1)"
  [[ $whatis == *"\"$program - "* ]] || fail "the NAME line of $program(1) is not about $program: $whatis"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man warns about $program(1): $warnings"
done
for program in zarnik zarnik-cli; do
  for completion in bash-completion/completions/$program zsh/vendor-completions/_$program \
                    fish/vendor_completions.d/$program.fish; do
    [[ -f $prefix/share/$completion ]] || fail "share/$completion, a completion of $program, is missing"
  done
done
"$prefix/bin/zarnik-cli" --version | grep -qx 'zarnik-cli 1.00.0004' || fail "the installed zarnik-cli does not run"
echo "install: programs, desktop entry, icons, manual pages and completion in place"
