#!/bin/bash
# Uses the real zarnik.exe under Wine as a person would: on a virtual X
# display with a window manager, driven by mouse and keyboard through
# xdotool. Chooses a map in Wine's own open-file dialog, upgrades it, opens
# and closes the About box, exits; upgrades a real map pack named on its
# command line; and leaves screenshots in
# SCREENSHOT_FOLDER. WINEPREFIX names a prepared Wine prefix.
#
# Usage: windows_session.sh WINE ZARNIK_EXE SCREENSHOT_FOLDER
set -euo pipefail

WINE=$1
ZARNIK=$2
SHOTS=$3
source "$(dirname "$0")/x_session.sh"

start_display
start_zarnik
import -window "$main" "$SHOTS/main-window-start.png"
check_centred "$main" "main window"

client_click 320 18  # Browse
wait_for visible_window "Open" || fail "Browse did not open the file dialog"
dialog=$(visible_window "Open")
sleep 0.5
import -frame -window "$dialog" "$SHOTS/open-dialog.png"
xdotool windowactivate --sync "$dialog"
xdotool type --delay 10 "Z:${map//\//\\}"
xdotool key Return
wait_for window_gone "Open" || fail "the file dialog did not close"

client_click 52 84  # Upgrade
wait_for map_upgraded "$map" || fail "byte 4 of the map is '$(version_byte "$map")', not '/'"
sleep 0.3
import -window "$main" "$SHOTS/main-window.png"

about_box_round_trip client_click 300 87  # the banner

exit_zarnik

# A real map pack, named on the command line as "Open with" names it.
pack="$work/pak1-maps.pk3"
real_pack "$pack"
start_zarnik "Z:${pack//\//\\}"
client_click 52 84  # Upgrade
wait_up_to 60 pack_upgraded "$pack" || fail "Upgrade left maps of version 46 in the pack"
unzip -tq "$pack" >/dev/null || fail "the upgraded pack does not pass unzip -t"
sleep 0.3
import -window "$main" "$SHOTS/main-window-pack-upgraded.png"
exit_zarnik
echo "windows session: map upgraded, About box opened and closed, a real pack upgraded, program ended;" \
     "screenshots in $SHOTS"
