#!/bin/bash
# Uses the real zarnik as a person would: on a virtual X display with a
# window manager, driven by mouse and keyboard through xdotool. Upgrades a
# map chosen in the open-file dialog, opens and closes the About box, exits,
# and leaves screenshots of both windows in SCREENSHOT_FOLDER.
#
# Usage: desktop_session.sh ZARNIK SCREENSHOT_FOLDER
set -euo pipefail

zarnik=$1
shots=$2
mkdir -p "$shots"
work=$(mktemp -d)
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "desktop session: $*" >&2
  [[ -n ${DISPLAY:-} ]] && import -window root "$shots/failure.png" 2>/dev/null || true
  exit 1
}

# Waits up to five seconds for a command to succeed.
wait_for() {
  for _ in $(seq 50); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

visible_window() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
window_gone() { [[ -z $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) ]]; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
not_running() { ! kill -0 "$1"; }
version_byte() { od -An -c -j4 -N1 "$map" | tr -d ' '; }

map="$work/test map.bsp"
printf 'IBSP.\000\001 map body' >"$map"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
# openbox runs its start-up command once it manages windows; a window mapped
# earlier can be left unmanaged and unseen.
openbox --startup "touch '$work/openbox-ready'" >/dev/null 2>&1 &
pids+=($!)
wait_for test -e "$work/openbox-ready" || fail "openbox did not start"

XDG_RUNTIME_DIR=$work "$zarnik" 2>"$work/zarnik.log" &
app=$!
pids+=("$app")
wait_for visible_window "Zarnik - Vantrel" || fail "the main window did not appear"
main=$(visible_window "Zarnik - Vantrel")
sleep 0.5
import -frame -window "$main" "$shots/main-window-start.png"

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
wait_for test "$(version_byte)" = / || fail "byte 4 of the map is '$(version_byte)', not '/'"
sleep 0.3
import -frame -window "$main" "$shots/main-window.png"

click "$main" 300 87  # the banner
wait_for visible_window "Zarnik - About" || fail "the banner did not open the About box"
about=$(visible_window "Zarnik - About")
sleep 0.5
import -frame -window "$about" "$shots/about-box.png"
xdotool windowactivate --sync "$about"
xdotool key Escape
wait_for window_gone "Zarnik - About" || fail "Escape did not close the About box"

xdotool windowactivate --sync "$main"
click "$main" 196 84  # Exit
wait_for not_running "$app" || fail "Exit did not end the program"
status=0
wait "$app" || status=$?
[[ $status -eq 0 ]] || fail "zarnik ended with status $status: $(cat "$work/zarnik.log")"
echo "desktop session: map upgraded, About box opened and closed, program ended; screenshots in $shots"
