#!/bin/bash
# The Windows installer under Wine, in a Wine prefix of its own made afresh:
# installed silently for one user and, beside it, for all users (into a
# folder chosen with /D=, below one that is not there yet), each told apart
# in Apps & features, its files, Start menu shortcut and registry values
# (read with reg query) checked, the installed zarnik.exe started through
# the "Open with" commands with a map and with a pack, and each upgraded;
# installed again for all users into another folder, which uninstalls the
# first with the folders it made, and over itself; uninstalled silently,
# and then nothing of it left in the prefix's files or registry, and
# another program's hold on .bsp and .pk3 kept throughout. Last a person's
# installation through the pages, a screenshot of each in SCREENSHOT_FOLDER.
#
# Usage: windows_installer_test.sh WINE INSTALLER VERSION MAKER MAKER_URL SCREENSHOT_FOLDER
set -euo pipefail

WINE=$1
INSTALLER=$2
VERSION=$3
MAKER=$4
MAKER_URL=$5
SHOTS=$6
source "$(dirname "$0")/../e2e/x_session.sh"

# A prefix of the test's own, so that the installer meets a machine on which
# Zarnik was never installed; Wine's menu builder would otherwise copy the
# shortcut into the Linux desktop's menus, outside the prefix.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  cleanup
}
trap stop_wine EXIT

UNINSTALL_KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\Zarnik'
CLASSES='Software\Classes'
# Zarnik's type for each extension, its name, and the other program's type,
# which stays the extension's default.
TYPES=("Zarnik.Map|.bsp|BSP map|Other.Map" "Zarnik.Pack|.pk3|PK3 map pack|Other.Pack")
FILES=(LICENSE.txt README.txt uninstall.exe zarnik-cli.exe zarnik.exe)

# The value's data as reg query prints it, or nothing when it is missing.
reg_value() {
  "$WINE" reg query "$1" /v "$2" 2>/dev/null | sed -n "s/^    $2    REG_[A-Z_]*    //p" | tr -d '\r'
}
reg_default() {
  "$WINE" reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^    (Default)    REG_[A-Z_]*    //p' |
    grep -vx '(value not set)' || true
}
expect_value() {
  local key=$1 name=$2 wanted=$3 found
  if [[ $name == "" ]]; then found=$(reg_default "$key"); else found=$(reg_value "$key" "$name"); fi
  [[ $found == "$wanted" ]] || fail "$key ${name:-(Default)} is '$found', not '$wanted'"
}
key_missing() { ! "$WINE" reg query "$1" >/dev/null 2>&1; }
# A path on drive C: is mapped by hand, as Wine maps it: asking winepath
# starts a Wine program, which on a loaded machine can fail to start and
# print its failure where the path should be.
unix_path() {
  local on_c='^[Cc]:\\(.*)$'
  if [[ $1 =~ $on_c ]]; then
    local rest=${BASH_REMATCH[1]}
    printf '%s\n' "$WINEPREFIX/drive_c/${rest//\\//}"
    return
  fi
  "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'
}

# Everything the installer could touch: the files of drive C: and the
# Software trees of both registry roots. The user's temporary folder is left
# out: Wine and the uninstaller's own copy of itself work there.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -print | sort) >"$work/$1.files"
  "$WINE" reg export 'HKLM\Software' "Z:${work//\//\\}\\$1.hklm" /y >/dev/null
  "$WINE" reg export 'HKCU\Software' "Z:${work//\//\\}\\$1.hkcu" /y >/dev/null
}
# The values of an exported tree, each line with its key in front. Empty
# keys are left out: the installer may be the first to need a container
# such as HKCU\Software\Classes, which stays.
registry_values() {
  iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r' | awk '/^\[/ { key = $0; next } /./ { print key " " $0 }'
}
same_as_before() {
  snapshot after
  diff "$work/before.files" "$work/after.files" >&2 || fail "$1 left files behind or removed others"
  for root in hklm hkcu; do
    diff <(registry_values "$work/before.$root") <(registry_values "$work/after.$root") >&2 ||
      fail "$1 left registry values in ${root^^} behind or removed others"
    for key in "$UNINSTALL_KEY" "$CLASSES\\Zarnik.Map" "$CLASSES\\Zarnik.Pack"; do
      key_missing "${root^^}\\$key" || fail "$1 left ${root^^}\\$key behind"
    done
  done
  for extension in .bsp .pk3; do
    key_missing "HKCU\\$CLASSES\\$extension" || fail "$1 left HKCU\\$CLASSES\\$extension behind"
  done
}

# Waits up to a minute for a command to succeed: an installer or an
# uninstaller on a loaded machine may take longer than wait_for's seconds.
wait_long() {
  for _ in $(seq 600); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The process ids of this prefix's Windows programs whose command line holds
# TEXT: Wine shows a program's command line as its process's.
wine_processes() {
  local entry pid
  for entry in /proc/[0-9]*; do
    pid=${entry#/proc/}
    tr '\0' '\n' 2>/dev/null <"$entry/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    tr '\0' ' ' 2>/dev/null <"$entry/cmdline" | grep -qF -- "$1" && echo "$pid"
  done
  return 0
}

# Whether the process PID has ended: gone, or a zombie that nobody reaps,
# as in a container whose first process reaps none.
process_ended() {
  [[ ! -e /proc/$1/stat ]] || [[ $(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) == Z ]]
}

# The name Apps & features shows for an installation in MODE.
display_name() { if [[ $1 == AllUsers ]]; then echo "Zarnik (all users)"; else echo "Zarnik (this user)"; fi; }

# Checks one installation, with registry root ROOT (HKCU or HKLM), starts its
# zarnik.exe through the "Open with" commands with a map and then with a
# pack, upgrades each and ends the program. Sets `folder` to the
# installation's folder.
check_installed() {
  local root=$1 shortcut=$2 wanted_folder=$3
  folder=$(reg_value "$root\\$UNINSTALL_KEY" InstallLocation)
  [[ $folder == "$wanted_folder" ]] || fail "installed into '$folder', not '$wanted_folder'"
  local unix_folder
  unix_folder=$(unix_path "$folder")
  [[ $(cd "$unix_folder" && ls | tr '\n' ' ') == "${FILES[*]} " ]] || fail "$folder holds: $(ls "$unix_folder")"
  local exe="$folder\\zarnik.exe"
  [[ -f $(unix_path "$shortcut") ]] || fail "no Start menu shortcut $shortcut"
  strings -a "$(unix_path "$shortcut")" | grep -qxF "$exe" || fail "the shortcut $shortcut does not start $exe"

  expect_value "$root\\$UNINSTALL_KEY" DisplayName "$(display_name "$4")"
  expect_value "$root\\$UNINSTALL_KEY" DisplayVersion "$VERSION"
  expect_value "$root\\$UNINSTALL_KEY" Publisher "$MAKER"
  expect_value "$root\\$UNINSTALL_KEY" URLInfoAbout "$MAKER_URL"
  expect_value "$root\\$UNINSTALL_KEY" DisplayIcon "\"$exe\",0"
  expect_value "$root\\$UNINSTALL_KEY" UninstallString "\"$folder\\uninstall.exe\" /$4"
  expect_value "$root\\$UNINSTALL_KEY" QuietUninstallString "\"$folder\\uninstall.exe\" /$4 /S"
  local size
  size=$(reg_value "$root\\$UNINSTALL_KEY" EstimatedSize)
  local kib=$(($(cat "$unix_folder"/* | wc -c) / 1024))
  ((size >= kib && size <= kib + ${#FILES[@]})) || fail "EstimatedSize is $size KiB for $kib KiB of files"

  local type progid extension name other
  for type in "${TYPES[@]}"; do
    IFS='|' read -r progid extension name other <<<"$type"
    expect_value "$root\\$CLASSES\\$progid" "" "$name"
    expect_value "$root\\$CLASSES\\$progid\\DefaultIcon" "" "\"$exe\",0"
    expect_value "$root\\$CLASSES\\$progid\\shell\\open\\command" "" "\"$exe\" \"%1\""
    "$WINE" reg query "$root\\$CLASSES\\$extension\\OpenWithProgids" /v "$progid" >/dev/null 2>&1 ||
      fail "Zarnik is not listed under $extension's OpenWithProgids"
    expect_value "HKLM\\$CLASSES\\$extension" "" "$other"
    "$WINE" reg query "HKLM\\$CLASSES\\$extension\\OpenWithProgids" /v "$other" >/dev/null 2>&1 ||
      fail "the other program is no longer listed under $extension's OpenWithProgids"
    key_missing "HKCU\\$CLASSES\\$extension" || [[ -z $(reg_default "HKCU\\$CLASSES\\$extension") ]] ||
      fail "the installation gave $extension a default program"
  done

  # The command Explorer runs for "Open with", from the registry, with a map.
  local command
  command=$(reg_default "$root\\$CLASSES\\Zarnik.Map\\shell\\open\\command")
  [[ $command =~ ^\"([^\"]+)\"\ \"%1\"$ ]] || fail "the command does not pass the file: $command"
  ZARNIK=${BASH_REMATCH[1]}
  printf 'IBSP.\000\001 map body' >"$map"
  start_zarnik "Z:${map//\//\\}"
  client_click 52 84 # Upgrade
  wait_for map_upgraded "$map" || fail "the installed zarnik.exe did not upgrade the map it was opened with"
  exit_zarnik

  # The same for a pack of one version-46 map.
  command=$(reg_default "$root\\$CLASSES\\Zarnik.Pack\\shell\\open\\command")
  [[ $command =~ ^\"([^\"]+)\"\ \"%1\"$ ]] || fail "the pack's command does not pass the file: $command"
  ZARNIK=${BASH_REMATCH[1]}
  printf 'IBSP.\000\001 map body' >"$work/maps/q3dm17.bsp"
  rm -f "$pack"
  (cd "$work" && zip -q "$pack" maps/q3dm17.bsp)
  start_zarnik "Z:${pack//\//\\}"
  client_click 52 84 # Upgrade
  wait_for pack_upgraded "$pack" || fail "the installed zarnik.exe did not upgrade the pack it was opened with"
  exit_zarnik
}

uninstall() {
  local root=$1 command
  command=$(reg_value "$root\\$UNINSTALL_KEY" QuietUninstallString)
  [[ $command =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "QuietUninstallString is not a quoted program: $command"
  read -ra switches <<<"${BASH_REMATCH[2]}"
  "$WINE" "${BASH_REMATCH[1]}" "${switches[@]}" || fail "the uninstaller failed: $command"
  # The uninstaller goes on from a copy of itself in the temporary folder
  # and returns at once. Its work is done once the entry it removes last is
  # gone; then the copy's process (its command line names the folder with
  # _?=) ends.
  wait_long key_missing "$root\\$UNINSTALL_KEY" || fail "the uninstaller did not remove its entry: $command"
  local pid
  for pid in $(wine_processes "_?="); do
    wait_long process_ended "$pid" || fail "the uninstaller's copy of itself did not end: $command"
  done
}

# A pack, with a space in its name as the map's, made anew for each check.
mkdir "$work/maps"
pack="$work/test pack.pk3"

start_display
"$WINE" wineboot -i >/dev/null 2>&1
# The user's own folder that Zarnik will be installed into, which stays: the
# installer did not make it.
mkdir "$WINEPREFIX/drive_c/Games"
# Another program owns .bsp and .pk3 for all users: it keeps the defaults
# and its places under "Open with".
for type in "${TYPES[@]}"; do
  IFS='|' read -r _ extension _ other <<<"$type"
  "$WINE" reg add "HKLM\\$CLASSES\\$extension" /ve /d "$other" /f >/dev/null
  "$WINE" reg add "HKLM\\$CLASSES\\$extension\\OpenWithProgids" /v "$other" /d "" /f >/dev/null
done
# What Wine itself writes in its first minutes is written before the snapshot.
wineserver -w
# From here on one server serves every step, as tools/wine-ctest keeps one:
# Debian's wineserver ends the moment its last program does, so that each
# step would otherwise start a server of its own while the last one may
# still be on its way out, and a program started by another that ends at
# once (the uninstaller's copy of itself) could come to a server of its own.
wineserver -p
snapshot before

# For the user who runs it, in the user's own programs folder.
"$WINE" "$INSTALLER" /S /CurrentUser || fail "the installer for one user failed"
local_programs='C:\users\'"$(id -un)"'\AppData\Local\Programs'
user_shortcut='C:\users\'"$(id -un)"'\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Zarnik.lnk'
check_installed HKCU "$user_shortcut" "$local_programs\\Zarnik" CurrentUser
key_missing "HKLM\\$UNINSTALL_KEY" || fail "the installation for one user wrote to HKLM"

# For all users beside it (Wine runs it as an administrator, and /AllUsers
# chooses the mode where the earlier installation's would be taken), into a
# folder chosen with /D= in one that it makes, C:\Games\Tools; then again into
# another folder, which uninstalls the first one, with the folder it made
# but not the user's own C:\Games; then over that, as over an earlier version
# there with a damaged file: the same folder is used again and everything is
# replaced. The installation for the user stays as it is throughout.
all_users_shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Zarnik.lnk'
"$WINE" "$INSTALLER" /S /AllUsers '/D=C:\Games\Tools\Zarnik' || fail "the installer for all users failed"
check_installed HKLM "$all_users_shortcut" 'C:\Games\Tools\Zarnik' AllUsers
expect_value "HKCU\\$UNINSTALL_KEY" DisplayName "$(display_name CurrentUser)"
"$WINE" "$INSTALLER" /S /AllUsers '/D=C:\Games\Zarnik' || fail "the installer for all users failed in another folder"
[[ ! -e "$WINEPREFIX/drive_c/Games/Tools" ]] || fail "installing into another folder left the first installation's"
[[ -d "$WINEPREFIX/drive_c/Games" ]] || fail "installing into another folder removed a folder it did not make"
check_installed HKLM "$all_users_shortcut" 'C:\Games\Zarnik' AllUsers
"$WINE" reg add "HKLM\\$UNINSTALL_KEY" /v DisplayVersion /d 0.99.0001 /f >/dev/null
echo damaged >"$(unix_path "$folder\\zarnik-cli.exe")"
"$WINE" "$INSTALLER" /S || fail "the installer failed over an installation"
[[ $(head -c 2 "$(unix_path "$folder\\zarnik-cli.exe")") == MZ ]] || fail "installing again did not replace zarnik-cli.exe"
check_installed HKLM "$all_users_shortcut" 'C:\Games\Zarnik' AllUsers
[[ ! -e "$WINEPREFIX/drive_c/Program Files/Zarnik" ]] || fail "installing again made a second installation"
uninstall HKLM
check_installed HKCU "$user_shortcut" "$local_programs\\Zarnik" CurrentUser
uninstall HKCU
same_as_before "the uninstallations for all users and for one user"

# The pages as a person goes through them, each one in a screenshot, and
# Finish with "Start Zarnik" ticked, which starts the installed program.
"$WINE" "$INSTALLER" 2>"$work/installer.log" &
installer=$!
pids+=("$installer")
wait_for visible_window "Zarnik Setup" || fail "the installer's window did not appear"
setup=$(visible_window "Zarnik Setup")
for page in welcome licence install-mode folder finish; do
  # The installation is done once it has written its last value, its size.
  [[ $page != finish ]] || wait_long reg_value "HKLM\\$UNINSTALL_KEY" EstimatedSize ||
    fail "the installation through the pages did not end"
  sleep 1
  import -frame -window "$setup" "$SHOTS/installer-$page.png"
  xdotool windowactivate --sync "$setup"
  xdotool key Return
done
wait_for not_running "$installer" || fail "Finish did not end the installer"
wait_for visible_window "Zarnik - Vantrel" || fail "the finish page did not start Zarnik"
main=$(visible_window "Zarnik - Vantrel")
sleep 0.5
xdotool windowactivate --sync "$main"
client_click 196 84 # Exit
wait_for window_gone "Zarnik - Vantrel" || fail "Exit did not end the program started by the installer"
check_installed HKLM "$all_users_shortcut" 'C:\Program Files\Zarnik' AllUsers
uninstall HKLM
same_as_before "the uninstallation of what the pages installed"
echo "windows installer: installed for one user, for all users and through its pages, started, reinstalled" \
  "and uninstalled without a trace; screenshots in $SHOTS"
