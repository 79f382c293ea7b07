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

}  // namespace

// Qt's X11 platform aborts the process when it cannot open the display, so
// the connection is tried here first. A Wayland display, or a platform
// chosen by QT_QPA_PLATFORM, is left to Qt.
std::optional<std::string> DisplayUnavailable() {
  if (!Variable("QT_QPA_PLATFORM").empty()) return std::nullopt;
  const std::string x_display = Variable("DISPLAY");
  const bool wayland = !Variable("WAYLAND_DISPLAY").empty();
  if (x_display.empty() && !wayland) {
    return "no graphical display found (DISPLAY and WAYLAND_DISPLAY are unset)";
  }
  if (!x_display.empty() && !wayland && !CanConnectToX(x_display)) {
    return "cannot open display " + PrintableText(x_display);
  }
  return std::nullopt;
}

}  // namespace zarnik::ui
