#!/bin/bash
# Uses the real zarnik as a person would: on a virtual X display with a
# window manager, driven by mouse and keyboard through xdotool. Upgrades a
# map chosen in the open-file dialog, opens and closes the About box, exits,
# and leaves screenshots of both windows in SCREENSHOT_FOLDER. Both windows
# must open with their frames centred on the screen.
#
# Usage: desktop_session.sh ZARNIK SCREENSHOT_FOLDER
set -euo pipefail

ZARNIK=$1
SHOTS=$2
source "$(dirname "$0")/x_session.sh"

start_display
start_zarnik
import -frame -window "$main" "$SHOTS/main-window-start.png"
check_centred "$main" "main window"
import -window root "$SHOTS/main-window-centred.png"

# Browse (the button's centre, in pixels inside the window), type the
# map's path into the dialog and press Enter.
click "$main" 320 18
wait_for visible_window "Open" || fail "Browse did not open the file dialog"
xdotool windowactivate --sync "$(visible_window "Open")"
xdotool type --delay 10 "$map"
xdotool key Return
wait_for window_gone "Open" || fail "the file dialog did not close"

# The dialog's completion popup swallows the first click after it closes.
click "$main" 8 100
sleep 0.3
click "$main" 52 84  # Upgrade
wait_for map_upgraded "$map" || fail "byte 4 of the map is '$(version_byte "$map")', not '/'"
sleep 0.3
import -frame -window "$main" "$SHOTS/main-window.png"

about_box_round_trip click "$main" 300 87  # the banner

exit_zarnik
echo "desktop session: map upgraded, About box opened and closed, program ended; screenshots in $SHOTS"
