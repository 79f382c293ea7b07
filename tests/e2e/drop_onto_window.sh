#!/bin/bash
# Drags files onto the real zarnik from another program, as from a file
# manager, over X's drag and drop. Two files, a folder and a web address
# are refused (the drag source hears so) and choose nothing, so Upgrade
# stays disabled and the map unchanged; one map is taken as if picked with
# Browse, and Upgrade then upgrades it. Screenshots go to SCREENSHOT_FOLDER.
#
# Usage: drop_onto_window.sh ZARNIK DRAG_SOURCE SCREENSHOT_FOLDER
set -euo pipefail

ZARNIK=$1
DRAG_SOURCE=$2
SHOTS=$3
source "$(dirname "$0")/x_session.sh"

printf 'IBSP.\000\001 another map' >"$work/other.bsp"
start_display
start_zarnik

drag_refused_items "$work/other.bsp"
click "$main" 52 84  # Upgrade, still disabled
sleep 0.3
[[ $(version_byte "$map") == . ]] || fail "a refused drop chose the map: Upgrade upgraded it"
import -frame -window "$main" "$SHOTS/drops-refused.png"

answer=$(drag_onto_main "$map")
[[ $answer == copy ]] || fail "dropping one map was not taken: the source was told '$answer'"
sleep 0.3
import -frame -window "$main" "$SHOTS/map-dropped.png"
click "$main" 52 84  # Upgrade
wait_for map_upgraded "$map" || fail "byte 4 of the dropped map is '$(version_byte "$map")', not '/'"
[[ $(version_byte "$work/other.bsp") == . ]] || fail "Upgrade changed a map that was not dropped"
sleep 0.3
import -frame -window "$main" "$SHOTS/map-dropped-upgraded.png"

exit_zarnik
echo "drop onto the window: two files, a folder and a web address refused; one map taken and upgraded; screenshots in $SHOTS"
