#!/bin/bash
# The real zarnik as a screen reader sees it over AT-SPI (see
# screen_reader.py), on a virtual X display with a window manager, in a
# D-Bus session of its own with the accessibility bus; and F1 pressed on the
# main window opens the About box.
#
# Usage: screen_reader.sh ZARNIK SCREENSHOT_FOLDER
set -euo pipefail

ZARNIK=$1
SHOTS=$2
source "$(dirname "$0")/x_session.sh"

start_display
# The link's web page goes to this stand-in for the desktop's opener.
mkdir "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$work/opened" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

PATH=$work/bin:$PATH XDG_RUNTIME_DIR=$work dbus-run-session -- sh -c 2>"$work/dbus.log" '
  /usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
  launcher=$!
  /usr/bin/python3 "$1" "$2" "$3" "$4"
  status=$?
  kill $launcher
  exit $status' sh "$(dirname "$0")/screen_reader.py" "$ZARNIK" "$map" "$work/opened" ||
  fail "the screen reader's round failed: $(grep -v -e dbus-daemon -e SpiRegistry "$work/dbus.log")"

printf 'IBSP.\000\001 map body' >"$map"
start_zarnik "$map"
xdotool windowactivate --sync "$main"
xdotool key F1
wait_for visible_window "Zarnik - About" || fail "F1 did not open the About box"
import -frame -window "$(visible_window "Zarnik - About")" "$SHOTS/about-box-by-f1.png"
xdotool key Escape
wait_for window_gone "Zarnik - About" || fail "Escape did not close the About box"
exit_zarnik
echo "screen reader: the AT-SPI round passed; F1 opens the About box"
