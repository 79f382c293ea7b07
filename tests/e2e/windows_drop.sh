#!/bin/bash
# Drags files from a Linux program onto the real zarnik.exe under Wine,
# which hands X's drag and drop to the window's OLE drop target. Two files,
# a folder and a web address are refused while dragged (the drag source
# hears so) and choose nothing, so Upgrade stays disabled and the map
# unchanged; one map is taken as if picked with Browse, and Upgrade then
# upgrades it. Screenshots go to SCREENSHOT_FOLDER. WINEPREFIX names a
# prepared Wine prefix; DRAG_SOURCE is the Linux build's drag_source.
#
# Usage: windows_drop.sh WINE ZARNIK_EXE DRAG_SOURCE SCREENSHOT_FOLDER
set -euo pipefail

WINE=$1
ZARNIK=$2
DRAG_SOURCE=$3
SHOTS=$4
source "$(dirname "$0")/x_session.sh"

[[ -x $DRAG_SOURCE ]] || fail "no drag source at $DRAG_SOURCE: build the default preset first"
printf 'IBSP.\000\001 another map' >"$work/other.bsp"
start_display
start_zarnik

# The window is an OLE drop target: what it does not take is refused while
# it is dragged, and the source hears so.
drag_refused_items "$work/other.bsp"
client_click 52 84  # Upgrade, still disabled
sleep 0.5
[[ $(version_byte "$map") == . ]] || fail "a refused drop chose the map: Upgrade upgraded it"

answer=$(drag_onto_main "$map")
[[ $answer == copy ]] || fail "dropping one map was not taken: the source was told '$answer'"
sleep 0.5
import -window "$main" "$SHOTS/windows-map-dropped.png"
client_click 52 84  # Upgrade
wait_for map_upgraded "$map" || fail "byte 4 of the dropped map is '$(version_byte "$map")', not '/'"
[[ $(version_byte "$work/other.bsp") == . ]] || fail "Upgrade changed a map that was not dropped"
sleep 0.3
import -window "$main" "$SHOTS/windows-map-dropped-upgraded.png"

exit_zarnik
echo "windows drop: two files refused, one map taken and upgraded; screenshots in $SHOTS"
