#!/bin/bash
# The About box's link where no browser can be started: xdg-open fails as
# it does when it finds none ("no method available", status 3), its message
# reaches the program's standard error as before, and an error box says that
# the page could not be opened (the screenshot shows the address in it); the
# About box stays open. Screenshots go to SCREENSHOT_FOLDER.
#
# Usage: link_without_browser.sh ZARNIK SCREENSHOT_FOLDER
set -euo pipefail

ZARNIK=$1
SHOTS=$2
source "$(dirname "$0")/x_session.sh"

mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<'OPENER'
#!/bin/sh
echo "xdg-open: no method available for opening '$1'" >&2
exit 3
OPENER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

start_display
start_zarnik
click "$main" 300 87  # the banner
wait_for visible_window "Zarnik - About" || fail "the banner did not open the About box"
about=$(visible_window "Zarnik - About")
xdotool windowactivate --sync "$about"
click "$about" 304 88  # the link
wait_for visible_window "Zarnik" || fail "no error box said that the web page could not be opened"
box=$(visible_window "Zarnik")
sleep 0.3
import -frame -window "$box" "$SHOTS/link-without-a-browser.png"
grep -q "no method available" "$work/zarnik.log" || fail "xdg-open's message did not reach standard error"
xdotool windowactivate --sync "$box"
xdotool key Return
wait_for window_gone "Zarnik" || fail "Enter did not close the error box"
window_shown "Zarnik - About" || fail "the About box closed with the error box"
xdotool windowactivate --sync "$about"
xdotool key Escape
wait_for window_gone "Zarnik - About" || fail "Escape did not close the About box"
exit_zarnik
echo "link without a browser: the error box said so; screenshot in $SHOTS"
