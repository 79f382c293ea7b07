#!/bin/bash
# Starts the real zarnik with a map named on its command line, as a file
# manager's "Open With" does, and presses Upgrade without Browse: once with
# a version-46 map, which is upgraded, and once with a name that no file
# has, which the window reports. Then it starts in a Wayland session whose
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

XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-9 start_zarnik
import -frame -window "$main" "$SHOTS/started-beside-a-dead-wayland-display.png"
[[ ! -s $work/zarnik.log ]] || fail "zarnik complained beside a dead Wayland display: $(cat "$work/zarnik.log")"
exit_zarnik
echo "start with a map: upgraded without Browse, a missing map reported, X used when Wayland does not answer;" \
     "screenshots in $SHOTS"
