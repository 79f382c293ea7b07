#!/bin/bash
# Starts the real zarnik with a map named on its command line, as a file
# manager's "Open With" does, and presses Upgrade without Browse: once with
# a version-46 map, which is upgraded, once with a name that no file has,
# which the window reports, and once with a real map pack, whose maps are
# all upgraded; with two maps, each opens in a window, the second one below
# and to the right of the first. Then it starts in a Wayland session whose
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

# A real map pack, as maps are published: Upgrade upgrades every map inside,
# and the pack stays sound for zip's own tools.
pack="$work/pak1-maps.pk3"
real_pack "$pack"
start_zarnik "$pack"
click "$main" 52 84  # Upgrade
wait_up_to 60 pack_upgraded "$pack" || fail "Upgrade left maps of version 46 in the pack"
unzip -tq "$pack" >/dev/null || fail "the upgraded pack does not pass unzip -t"
wait_up_to 10 window_shown "Zarnik - Vantrel"
sleep 0.3
import -frame -window "$main" "$SHOTS/pack-upgraded.png"
exit_zarnik

# Two maps, as when both are dropped onto the program's icon: a window each,
# the second in a program of its own, placed so that both can be seen.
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
corner() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'; }
read -r main_x main_y < <(corner "$main")
read -r other_x other_y < <(corner "$other")
((other_x > main_x && other_y > main_y)) ||
  fail "the second map's window, at $other_x,$other_y, is not below and right of the first, at $main_x,$main_y"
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
echo "start with a map: upgraded without Browse, a missing map reported, a real pack upgraded, two windows apart," \
     "X used when Wayland does not answer;" \
     "screenshots in $SHOTS"
