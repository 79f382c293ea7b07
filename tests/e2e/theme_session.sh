#!/bin/bash
# The real zarnik under qt6ct, the platform theme of desktops without one of
# their own, set to its dark "darker" scheme and a font of 10 and then 12
# points, 1.25 and 1.5 times the design's 8: both windows grow with the font
# as a whole, the banner still ends where the status line does and stands on
# the buttons' top, and the About box's texts show on the dark ground (the
# widget tests measure their contrast). Screenshots go to SCREENSHOT_FOLDER.
#
# Usage: theme_session.sh ZARNIK SCREENSHOT_FOLDER
set -euo pipefail

ZARNIK=$1
SHOTS=$2
source "$(dirname "$0")/x_session.sh"

mkdir -p "$work/config/qt6ct"
export QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME=$work/config

use_font() {
  cat >"$work/config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion

[Fonts]
fixed="Liberation Mono,$1,-1,5,50,0,0,0,0,0"
general="Liberation Sans,$1,-1,5,50,0,0,0,0,0"
CONF
}

width_of() { xwininfo -id "$1" | awk '/Width:/ {print $2}'; }
height_of() { xwininfo -id "$1" | awk '/Height:/ {print $2}'; }

# The main window's own ground, 0x36362E (red 46, green 54, blue 54); any
# other pixel of its picture belongs to a control.
ground='#2E3636'
# The last x of row Y of a picture that is not the ground.
last_control_x() {
  convert "$1" -crop "x1+0+$2" +repage -depth 8 txt:- |
    awk -v ground="$ground" -F'[,:]' '!/^#/ && index($0, ground) == 0 {x = $1} END {print x}'
}
# The first y of column X, from Y on, that is not the ground.
first_control_y() {
  convert "$1" -crop "1x+$2+$3" +repage -depth 8 txt:- |
    awk -v ground="$ground" -v from="$3" -F'[,:]' '!/^#/ && index($0, ground) == 0 {print $2 + from; exit}'
}

start_display
for points in 10 12; do
  scale=$(awk -v p="$points" 'BEGIN {print p / 8}')
  at() { awk -v v="$1" -v s="$scale" 'BEGIN {printf "%d", v * s + 0.5}'; }
  use_font "$points"
  start_zarnik
  sleep 0.5
  import -frame -window "$main" "$SHOTS/dark-font-${points}pt-main-window.png"
  (($(width_of "$main") == $(at 368) && $(height_of "$main") == $(at 107))) ||
    fail "the main window is $(width_of "$main")x$(height_of "$main") with the $points-point font, not $(at 368)x$(at 107)"
  check_centred "$main" "main window"

  # Where the design's lines meet: the status line's right edge (its row
  # 48) against the banner's (its row 87), and the banner's top (column 300)
  # against Exit's (column 196), each measured down from the row above them.
  import -window "$main" "$work/main.png"
  status_right=$(last_control_x "$work/main.png" "$(at 48)")
  banner_right=$(last_control_x "$work/main.png" "$(at 87)")
  banner_top=$(first_control_y "$work/main.png" "$(at 300)" "$(at 68)")
  exit_top=$(first_control_y "$work/main.png" "$(at 196)" "$(at 68)")
  echo "at $points points: status line ends at $status_right, banner at $banner_right; banner's top $banner_top, Exit's $exit_top"
  gap=$((status_right - banner_right))
  ((gap >= 0 && gap <= $(at 1) + 1)) ||
    fail "the banner ends at $banner_right, not with the status line at $status_right ($points points)"
  ((banner_top - exit_top >= -1 && banner_top - exit_top <= 1)) ||
    fail "the banner's top is at $banner_top, Exit's at $exit_top ($points points)"

  click "$main" "$(at 300)" "$(at 87)"  # the banner
  wait_for visible_window "Zarnik - About" || fail "the banner did not open the About box"
  about=$(visible_window "Zarnik - About")
  sleep 0.5
  import -frame -window "$about" "$SHOTS/dark-font-${points}pt-about-box.png"
  (($(width_of "$about") == $(at 391))) || fail "the About box did not grow with the $points-point font"
  xdotool windowactivate --sync "$about"
  xdotool key Escape
  wait_for window_gone "Zarnik - About" || fail "Escape did not close the About box"
  xdotool windowactivate --sync "$main"
  click "$main" "$(at 196)" "$(at 84)"  # Exit
  wait_for not_running "$app" || fail "Exit did not end the program"
done
echo "dark theme: both windows grow as a whole with the 10- and 12-point fonts of a dark qt6ct scheme," \
  "and the banner lines up with the status line and the buttons; screenshots in $SHOTS"
