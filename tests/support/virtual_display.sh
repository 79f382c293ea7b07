# A virtual X display with a window manager on it, for the desktop tests and
# for the Windows tests under Wine. Source it (sh or bash), then call
#   start_virtual_display FOLDER
# which starts Xvfb on a free display and openbox on it, keeps its notes in
# FOLDER, exports DISPLAY and leaves the two processes in
# virtual_display_pids. It fails with the reason in virtual_display_error
# when either does not come up within five seconds; stopping the processes
# is the caller's business.

start_virtual_display() {
  virtual_display_pids=
  rm -f "$1/display" "$1/window-manager-ready"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
  virtual_display_pids=$!
  _virtual_display_wait test -s "$1/display" || {
    virtual_display_error="Xvfb did not start: $(cat "$1/xvfb.log")"
    return 1
  }
  DISPLAY=":$(cat "$1/display")"
  export DISPLAY
  # openbox runs its start-up command once it manages windows; a window
  # mapped earlier can be left unmanaged and unseen. Under Wine it also
  # spares the second or two that Wine waits at each window shown or hidden
  # when nothing answers.
  openbox --startup "touch '$1/window-manager-ready'" >/dev/null 2>&1 &
  virtual_display_pids="$virtual_display_pids $!"
  _virtual_display_wait test -e "$1/window-manager-ready" || {
    virtual_display_error="openbox did not start"
    return 1
  }
}

_virtual_display_wait() {
  for _ in $(seq 50); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
