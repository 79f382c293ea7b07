#!/bin/bash
# Both windows of the real zarnik as a window manager frames them: a close
# box and no minimize or maximize button (the screenshots show the frames),
# neither minimize, maximize nor resize among the actions the window manager
# offers (EWMH's _NET_WM_ALLOWED_ACTIONS), and each window active when it
# opens. Screenshots go to SCREENSHOT_FOLDER.
#
# Usage: window_frames.sh WINDOW_MANAGER ZARNIK SCREENSHOT_FOLDER
set -euo pipefail

WM=$1
ZARNIK=$2
SHOTS=$3
source "$(dirname "$0")/x_session.sh"

offered=(_NET_WM_ACTION_CLOSE _NET_WM_ACTION_MOVE)
withheld=(_NET_WM_ACTION_MINIMIZE _NET_WM_ACTION_MAXIMIZE_HORZ _NET_WM_ACTION_MAXIMIZE_VERT _NET_WM_ACTION_RESIZE)

allowed_actions() { xprop -id "$1" -notype _NET_WM_ALLOWED_ACTIONS | sed -n 's/^[^=]*= //p' | tr -d ' ' | tr , '\n'; }
framed() { [[ -n $(allowed_actions "$1") ]] && xprop -id "$1" _NET_FRAME_EXTENTS | grep -q =; }
active() { [[ $(xprop -root -notype _NET_ACTIVE_WINDOW) == *"$(printf '0x%x' "$1")"* ]]; }

# Fails unless the window manager offers the window exactly what its fixed
# border allows, and the window is the active one.
check_frame() {
  local window=$1 name=$2 actions action
  wait_for framed "$window" || fail "$WM did not frame the $name"
  actions=$(allowed_actions "$window")
  for action in "${offered[@]}"; do
    grep -qx "$action" <<<"$actions" || fail "$WM does not offer $action for the $name: $(paste -sd " " <<<"$actions")"
  done
  for action in "${withheld[@]}"; do
    ! grep -qx "$action" <<<"$actions" || fail "$WM offers $action for the $name: $(paste -sd " " <<<"$actions")"
  done
  wait_for active "$window" || fail "the $name is not active when it opens under $WM"
  echo "$WM offers the $name: $(paste -sd " " <<<"$actions")"
}

start_display "$WM"
start_zarnik
check_frame "$main" "main window"
import -frame -window "$main" "$SHOTS/$WM-main-window-frame.png"

click "$main" 300 87  # the banner
wait_for visible_window "Zarnik - About" || fail "the banner did not open the About box"
about=$(visible_window "Zarnik - About")
check_frame "$about" "About box"
import -frame -window "$about" "$SHOTS/$WM-about-box-frame.png"
xdotool key Escape
wait_for window_gone "Zarnik - About" || fail "Escape did not close the About box"
exit_zarnik
echo "window frames under $WM: a close box only, neither minimize, maximize nor resize; screenshots in $SHOTS"
