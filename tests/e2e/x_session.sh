# Shared by the desktop tests: a virtual X display with a window manager,
# a version-46 map `$map` in a scratch folder `$work`,
# and helpers to find, click and wait for windows. Source it, then call
# start_display; SHOTS must name the screenshot folder.

source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual_display.sh"

work=$(mktemp -d)
pids=()
# A version-46 map with a space in its name.
map="$work/test map.bsp"
printf 'IBSP.\000\001 map body' >"$map"

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# A command that stops a test through set -e says nothing of itself, so the
# test says where it stopped. Inside a command substitution a failure stops
# nothing; the substitution's own status speaks for it.
set -o errtrace
trap 'status=$?; [[ $BASHPID != "$$" ]] ||
  echo "$(basename "$0" .sh): line $LINENO: a command failed with status $status" >&2' ERR

fail() {
  echo "$(basename "$0" .sh): $*" >&2
  [[ -n ${DISPLAY:-} ]] && import -window root "$SHOTS/failure-$(basename "$0" .sh).png" 2>/dev/null || true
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

# Waits up to SECONDS for a command to succeed.
wait_up_to() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

visible_window() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
window_shown() { [[ -n $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) ]]; }
window_gone() { ! window_shown "$1"; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
not_running() { ! kill -0 "$1"; }
version_byte() { od -An -c -j4 -N1 "$1" | tr -d ' '; }
map_upgraded() { [[ $(version_byte "$1") == / ]]; }
# Whether every map inside the pack is of version 47, and there is one at least.
pack_upgraded() {
  python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as pack:
    heads = [pack.open(name).read(5) for name in pack.namelist() if name.lower().endswith(".bsp")]
sys.exit(0 if heads and all(head == b"IBSP/" for head in heads) else 1)' "$1"
}
# A real map pack from Debian's OpenArena, copied to PATH.
real_pack() { cp /usr/share/games/openarena/baseoa/pak1-maps.pk3 "$1"; }

# start_display [WINDOW_MANAGER]: openbox unless another is named (see
# ../support/virtual_display.sh).
start_display() {
  mkdir -p "$SHOTS"
  local status=0
  start_virtual_display "$work" "${1:-openbox}" || status=$?
  # shellcheck disable=SC2206 # two process ids, split on purpose
  pids+=($virtual_display_pids)
  ((status == 0)) || fail "$virtual_display_error"
}

# Fails unless the window's outer frame, as the window manager reports it,
# is centred on the screen to the pixel within five seconds: a window that
# grows after its first show (with a large font) is centred again once the
# window manager has framed it, which takes longer on a busy machine.
check_centred() {
  local window=$1 name=$2 left right top bottom x y width height screen_width screen_height
  local frame_x frame_y frame_width frame_height off_x off_y
  for _ in $(seq 50); do
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    [[ -n $bottom ]] || fail "the window manager reports no frame for the $name"
    x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
    width=$(xwininfo -id "$window" | awk '/Width:/ {print $2}')
    height=$(xwininfo -id "$window" | awk '/Height:/ {print $2}')
    screen_width=$(xwininfo -root | awk '/Width:/ {print $2}')
    screen_height=$(xwininfo -root | awk '/Height:/ {print $2}')
    frame_x=$((x - left)) frame_y=$((y - top)) frame_width=$((width + left + right))
    frame_height=$((height + top + bottom))
    off_x=$((2 * frame_x + frame_width - screen_width)) off_y=$((2 * frame_y + frame_height - screen_height))
    if ((off_x >= -1 && off_x <= 1 && off_y >= -1 && off_y <= 1)); then
      echo "the $name's frame: ${frame_width}x${frame_height} at $frame_x,$frame_y on a ${screen_width}x${screen_height} screen"
      return 0
    fi
    sleep 0.1
  done
  fail "the $name's frame, ${frame_width}x${frame_height} at $frame_x,$frame_y, is not centred on the" \
    "${screen_width}x${screen_height} screen"
}

# Drags these items from the program DRAG_SOURCE (tests/e2e/drag_source.cpp)
# onto the main window's status line and drops them there, over X's drag
# and drop; prints what the source was told was done.
drag_onto_main() {
  "$DRAG_SOURCE" "$@" >"$work/drag.out" 2>"$work/drag.log" &
  local source_pid=$!
  pids+=("$source_pid")
  wait_for visible_window "Drag source" || fail "the drag source did not appear"
  local source
  source=$(visible_window "Drag source")
  sleep 0.3
  xdotool mousemove --window "$source" 80 40 mousedown 1
  sleep 0.3
  for x in 60 100 140 180; do
    xdotool mousemove --window "$main" "$x" 48
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
  wait_for not_running "$source_pid" || fail "the drag did not end: $(cat "$work/drag.log")"
  cat "$work/drag.out"
}

# Drags what the main window must refuse onto it, one after the other: two
# files (the map `$map` and this other one), a folder and a web address;
# fails unless the drag source is told each time that it was refused.
drag_refused_items() {
  local refused what items answer
  for refused in "two files:$map|$1" "a folder:$work" "a web address:https://vantrel.example/map.bsp"; do
    what=${refused%%:*}
    IFS='|' read -r -a items <<<"${refused#*:}"
    answer=$(drag_onto_main "${items[@]}")
    [[ $answer == refused ]] || fail "dragging $what was not refused: the source was told '$answer'"
  done
}

# Client-area pixels of the main window (368 x 107 at 96 dots per inch) to
# pixels of its X window, which under Wine holds the caption and borders too.
client_click() {
  local width height
  eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^(WIDTH|HEIGHT)=')"
  width=$WIDTH height=$HEIGHT
  local border=$(((width - 368) / 2))
  click "$main" $(($1 + border)) $(($2 + height - 107 - border))
}

# Starts zarnik with these arguments, waits for its main window and sets
# `app` (its process) and `main` (the window). With WINE set, ZARNIK is
# zarnik.exe and runs under it.
start_zarnik() {
  if [[ -n ${WINE:-} ]]; then
    "$WINE" "$ZARNIK" "$@" 2>"$work/zarnik.log" &
  else
    XDG_RUNTIME_DIR=$work "$ZARNIK" "$@" 2>"$work/zarnik.log" &
  fi
  app=$!
  pids+=("$app")
  wait_for visible_window "Zarnik - Vantrel" || fail "the main window did not appear"
  main=$(visible_window "Zarnik - Vantrel")
  sleep 0.5
}

# Presses Exit and checks that zarnik ended with status 0. Under Wine the
# window's pixels hold its frame too, so Exit is found by client_click.
exit_zarnik() {
  xdotool windowactivate --sync "$main"
  if [[ -n ${WINE:-} ]]; then
    client_click 196 84
  else
    click "$main" 196 84
  fi
  wait_for not_running "$app" || fail "Exit did not end the program"
  local status=0
  wait "$app" || status=$?
  [[ $status -eq 0 ]] || fail "zarnik ended with status $status: $(cat "$work/zarnik.log")"
}

# Clicks the banner with `"$@"` (a click command and its arguments), checks
# that the About box opens, takes its screenshot and closes it with Escape.
about_box_round_trip() {
  "$@"
  wait_for visible_window "Zarnik - About" || fail "the banner did not open the About box"
  local about
  about=$(visible_window "Zarnik - About")
  sleep 0.5
  check_centred "$about" "About box"
  import -frame -window "$about" "$SHOTS/about-box.png"
  xdotool windowactivate --sync "$about"
  xdotool key Escape
  wait_for window_gone "Zarnik - About" || fail "Escape did not close the About box"
}
