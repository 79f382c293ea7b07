#!/bin/bash
# The real zarnik under qt6ct, the platform theme of desktops without one of
# their own, set to its dark "darker" scheme and an 11-point font: both
# windows grow to fit the font, and the About box's texts show on the dark
# ground (the widget tests measure their contrast). Screenshots go to
# SCREENSHOT_FOLDER.
#
# Usage: theme_session.sh ZARNIK SCREENSHOT_FOLDER
set -euo pipefail

ZARNIK=$1
SHOTS=$2
source "$(dirname "$0")/x_session.sh"

mkdir -p "$work/config/qt6ct"
cat >"$work/config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion

[Fonts]
fixed="Liberation Mono,11,-1,5,50,0,0,0,0,0"
general="Liberation Sans,11,-1,5,50,0,0,0,0,0"
CONF
export QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME=$work/config

width_of() { xwininfo -id "$1" | awk '/Width:/ {print $2}'; }

start_display
start_zarnik
sleep 0.5
import -frame -window "$main" "$SHOTS/dark-large-font-main-window.png"
(($(width_of "$main") > 368)) || fail "the main window did not grow with the 11-point font: $(width_of "$main") wide"
check_centred "$main" "main window"

# The banner's middle, its corner moved with the window's growth.
width=$(width_of "$main")
click "$main" $((256 * width / 368 + 44)) $((72 * width / 368 + 15))
wait_for visible_window "Zarnik - About" || fail "the banner did not open the About box"
about=$(visible_window "Zarnik - About")
sleep 0.5
import -frame -window "$about" "$SHOTS/dark-large-font-about-box.png"
(($(width_of "$about") > 391)) || fail "the About box did not grow with the 11-point font"

echo "About box: $(width_of "$about") wide"
xdotool windowactivate --sync "$about"
xdotool key Escape
wait_for window_gone "Zarnik - About" || fail "Escape did not close the About box"
# Exit, moved as the banner was.
xdotool windowactivate --sync "$main"
click "$main" $((160 * width / 368 + 36)) $((72 * width / 368 + 12))
wait_for not_running "$app" || fail "Exit did not end the program"
echo "theme session: both windows fit the 11-point font of a dark qt6ct scheme; screenshots in $SHOTS"
