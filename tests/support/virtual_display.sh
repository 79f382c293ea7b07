# A virtual X display with a window manager on it, for the desktop tests and
# for the Windows tests under Wine. Source it (sh or bash), then call
#   start_virtual_display FOLDER [WINDOW_MANAGER]
# which starts Xvfb on a free display and the window manager on it (openbox,
# unless xfwm4 is named), keeps its notes in FOLDER, exports DISPLAY and
# leaves the processes in virtual_display_pids. It fails with the reason in
# virtual_display_error when one does not come up within five seconds;
# stopping the processes is the caller's business.

start_virtual_display() {
  virtual_display_pids=
  rm -f "$1/display" "$1/window-manager-ready"
  # A common monitor's size, on which a window at twice the scale with a
  # larger text size still fits.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
  virtual_display_pids=$!
  _virtual_display_wait test -s "$1/display" || {
    virtual_display_error="Xvfb did not start: $(cat "$1/xvfb.log")"
    return 1
  }
  DISPLAY=":$(cat "$1/display")"
  export DISPLAY
  # A window mapped before the window manager manages windows can be left
  # unmanaged and unseen. Under Wine the window manager also spares the
  # second or two that Wine waits at each window shown or hidden when
  # nothing answers.
  case ${2:-openbox} in
    openbox)
      # openbox runs its start-up command once it manages windows.
      openbox --startup "touch '$1/window-manager-ready'" >/dev/null 2>&1 &
      virtual_display_pids="$virtual_display_pids $!"
      _virtual_display_wait test -e "$1/window-manager-ready" || {
        virtual_display_error="openbox did not start"
        return 1
      }
      ;;
    xfwm4)
      # xfwm4 reads its settings from xfconf, over a message bus of its
      # own; the settings daemon ends with the bus.
      dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$1/dbus.pid" >"$1/dbus.address" || {
        virtual_display_error="the message bus for xfwm4 did not start"
        return 1
      }
      virtual_display_pids="$virtual_display_pids $(cat "$1/dbus.pid")"
      DBUS_SESSION_BUS_ADDRESS=$(cat "$1/dbus.address") xfwm4 --compositor=off >"$1/xfwm4.log" 2>&1 &
      virtual_display_pids="$virtual_display_pids $!"
      # It names itself on the root window (EWMH) once it manages windows.
      _virtual_display_wait _virtual_display_manager_named Xfwm4 || {
        virtual_display_error="xfwm4 did not start: $(cat "$1/xfwm4.log")"
        return 1
      }
      ;;
    *)
      virtual_display_error="no such window manager here: $2"
      return 1
      ;;
  esac
}

_virtual_display_manager_named() {
  _virtual_display_check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
  case $_virtual_display_check in *"window id # "*) ;; *) return 1 ;; esac
  xprop -id "${_virtual_display_check##* }" -notype _NET_WM_NAME 2>/dev/null | grep -q "= \"$1\""
}

_virtual_display_wait() {
  for _ in $(seq 50); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
