#!/bin/bash
# Starts the real zarnik with a map named on its command line, as a file
# manager's "Open With" does, and presses Upgrade without Browse: once with
# a version-46 map, which is upgraded, and once with a name that no file
# has, which the window reports; with two maps, each opens in a window. Then it starts in a Wayland session whose
# display no compositor answers, beside the X display: the window opens on X
# without a word from Qt about Wayland. Screenshots go to SCREENSHOT_FOLDER.
#
# Usage: start_with_map.sh ZARNIK SCREENSHOT_FOLDER
set -euo pipefail

ZARNIK=$1
SHOTS=$2
source "$(dirname "$0")/x_session.sh"

start_display
start_zarnik "$map"
import -frame -window "$main" "$SHOTS/started-with-map.png"
click "$main" 52 84  # Upgrade
wait_for map_upgraded "$map" || fail "byte 4 of the map is '$(version_byte "$map")', not '/'"
sleep 0.3
import -frame -window "$main" "$SHOTS/started-with-map-upgraded.png"
exit_zarnik

start_zarnik "$work/no such map.bsp"
click "$main" 52 84  # Upgrade
wait_for visible_window "Zarnik" || fail "Upgrade of a missing map showed no error box"
box=$(visible_window "Zarnik")
sleep 0.3
import -frame -window "$box" "$SHOTS/started-with-missing-map.png"
xdotool windowactivate --sync "$box"
xdotool key Return
wait_for window_gone "Zarnik" || fail "the error box did not close"
# The window manager may take a moment to hand the focus back and restack.
wait_for window_shown "Zarnik - Vantrel" || fail "the main window went with the error box"
exit_zarnik

# Two maps, as when both are dropped onto the program's icon: a window each,
# the second in a program of its own.
printf 'IBSP.\000\001 map body' >"$map"
second="$work/second map.bsp"
printf 'IBSP.\000\001 map body' >"$second"
two_windows() { [[ $(xdotool search --onlyvisible --name '^Zarnik - Vantrel$' | wc -l) -eq 2 ]]; }
start_zarnik "$map" "$second"
wait_for two_windows || fail "two maps did not open two windows"
for window in $(xdotool search --onlyvisible --name '^Zarnik - Vantrel$'); do
  if [[ $(xdotool getwindowpid "$window") == "$app" ]]; then main=$window; else other=$window; fi
done
other_pid=$(xdotool getwindowpid "$other")
xdotool windowactivate --sync "$other"
click "$other" 52 84  # Upgrade, in the second map's window
wait_for map_upgraded "$second" || fail "the second map's window did not upgrade it"
map_upgraded "$map" && fail "the second map's window upgraded the first map"
import -frame -window "$other" "$SHOTS/second-map-window.png"
xdotool windowactivate --sync "$other"
click "$other" 196 84  # Exit
wait_for not_running "$other_pid" || fail "Exit did not end the second map's program"
exit_zarnik

XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-9 start_zarnik
import -frame -window "$main" "$SHOTS/started-beside-a-dead-wayland-display.png"
[[ ! -s $work/zarnik.log ]] || fail "zarnik complained beside a dead Wayland display: $(cat "$work/zarnik.log")"
exit_zarnik
echo "start with a map: upgraded without Browse, a missing map reported, X used when Wayland does not answer;" \
     "screenshots in $SHOTS"
