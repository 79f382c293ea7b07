#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "ui/toolkit/display_check.h"
#include "ui/toolkit/utf8_text.h"

namespace zarnik::ui {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool CanConnectToX(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool connected = xcb_connection_has_error(connection) == 0;
  // A failed connection is an object too, and must be freed the same way.
  xcb_disconnect(connection);
  return connected;
}

// A Wayland display is a socket: the name itself when it is a path, else
// that name in XDG_RUNTIME_DIR.
bool CanConnectToWayland(const std::string& display) {
  const std::string runtime = Variable("XDG_RUNTIME_DIR");
  if (display.front() != '/' && runtime.empty()) return false;
  const std::string path = display.front() == '/' ? display : runtime + "/" + display;
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, path.size());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  const bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return connected;
}

}  // namespace

// Qt aborts the process when no display it tries can be opened, so the
// displays are tried here first. A platform chosen by QT_QPA_PLATFORM is
// left to Qt.
std::optional<std::string> DisplayUnavailable() {
  if (!Variable("QT_QPA_PLATFORM").empty()) return std::nullopt;
  const std::string x_display = Variable("DISPLAY");
  const std::string wayland_display = Variable("WAYLAND_DISPLAY");
  if (x_display.empty() && wayland_display.empty()) {
    return "no graphical display found (DISPLAY and WAYLAND_DISPLAY are unset)";
  }
  if (!wayland_display.empty() && CanConnectToWayland(wayland_display)) return std::nullopt;
  if (!x_display.empty() && CanConnectToX(x_display)) {
    // Qt would try the Wayland display that did not answer first.
    if (!wayland_display.empty()) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return std::nullopt;
  }
  std::string tried = wayland_display.empty() ? "" : PrintableText(wayland_display);
  if (!x_display.empty()) tried += (tried.empty() ? "" : " or ") + PrintableText(x_display);
  return "cannot open display " + tried;
}

}  // namespace zarnik::ui
