#!/bin/bash
# Starts the real zarnik in a Wayland session without X, on a headless
# weston: the window opens. Then again with Qt's Wayland plugin hidden, as
# on a system without qt6-wayland: zarnik says so in one line and ends with
# status 1, and when an X display answers too, it opens its window there.
# The plugin is hidden in a mount namespace of its own, which needs root.
#
# Usage: wayland_session.sh ZARNIK SCREENSHOT_FOLDER
set -euo pipefail

ZARNIK=$1
SHOTS=$2
source "$(dirname "$0")/x_session.sh"

[[ $(id -u) -eq 0 ]] || { echo "wayland session: needs root to hide Qt's plugins; skipped"; exit 0; }

runtime=$work/runtime
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-zarnik --idle-time=0 --no-config \
  >"$work/weston.log" 2>&1 &
pids+=($!)
wait_for test -S "$runtime/wayland-zarnik" || fail "weston did not start: $(cat "$work/weston.log")"

# Runs zarnik on the Wayland display alone; it must still be running after
# two seconds, having said nothing.
stays_open() {
  env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-zarnik "$@" "$ZARNIK" 2>"$work/zarnik.log" &
  local pid=$!
  pids+=("$pid")
  sleep 2
  kill -0 "$pid" 2>/dev/null || fail "zarnik ended on Wayland: $(cat "$work/zarnik.log")"
  kill "$pid"
  [[ ! -s $work/zarnik.log ]] || fail "zarnik complained on Wayland: $(cat "$work/zarnik.log")"
}
stays_open env
stays_open env XDG_SESSION_TYPE=wayland

# The platform plugins folder with X's plugin only.
plugins=$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)/platforms
[[ -e $plugins/libqxcb.so ]] || fail "no Qt platform plugins in $plugins"
mkdir "$work/x-only"
cp "$plugins/libqxcb.so" "$work/x-only/"  # a link would point into the hidden folder
without_wayland_plugin() {
  unshare --mount sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/x-only" "$plugins" "$@"
}

status=0
without_wayland_plugin env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-zarnik "$ZARNIK" \
  >"$work/out" 2>"$work/err" || status=$?
expected="zarnik: cannot open display wayland-zarnik (Qt's Wayland plugin is missing: Debian package qt6-wayland)"
[[ $status -eq 1 ]] || fail "without Qt's Wayland plugin zarnik ended with status $status: $(cat "$work/err")"
[[ $(cat "$work/err") == "$expected" ]] || fail "without Qt's Wayland plugin zarnik said: $(cat "$work/err")"

start_display
# Beside a Wayland display that answers but that Qt cannot use, X.
start_zarnik_without_wayland_plugin() {
  without_wayland_plugin env XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-zarnik "$ZARNIK" 2>"$work/zarnik.log" &
  app=$!
  pids+=("$app")
  wait_for visible_window "Zarnik - Vantrel" || fail "the main window did not appear on X: $(cat "$work/zarnik.log")"
  main=$(visible_window "Zarnik - Vantrel")
  sleep 0.5
}
start_zarnik_without_wayland_plugin
import -frame -window "$main" "$SHOTS/on-x-without-the-wayland-plugin.png"
[[ ! -s $work/zarnik.log ]] || fail "zarnik complained on X: $(cat "$work/zarnik.log")"
exit_zarnik
echo "wayland session: the window opens on Wayland alone; without Qt's Wayland plugin one line and status 1," \
     "or the window on X; screenshot in $SHOTS"
