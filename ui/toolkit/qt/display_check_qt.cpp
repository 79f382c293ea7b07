#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Whether Qt can find a platform plugin whose file name begins so, where
// Qt looks: QT_QPA_PLATFORM_PLUGIN_PATH, then "platforms" in each library
// path (QT_PLUGIN_PATH and Qt's own plugin folder).
bool HasPlatformPlugin(const QString& file_prefix) {
  QStringList folders;
  if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty()) folders << own;
  for (const QString& path : QCoreApplication::libraryPaths()) folders << path + QStringLiteral("/platforms");
  for (const QString& folder : folders) {
    if (!QDir(folder).entryList({file_prefix + QLatin1Char('*')}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

// One display that Qt could use, and whether it can.
struct Display {
  std::string told;  // how the message names it
  bool usable = false;
};

// `unset` tells the variable that would name the display; `plugin_note`
// what is missing when it answers but Qt has no plugin for it.
Display Try(const std::string& name, bool (*connect)(const std::string&), const QString& plugin, const char* unset,
            const char* plugin_note) {
  if (name.empty()) return {unset};
  if (!connect(name)) return {PrintableText(name)};
  if (!HasPlatformPlugin(plugin)) return {PrintableText(name) + plugin_note};
  return {PrintableText(name), true};
}

Display TryX(const std::string& name) {
  return Try(name, CanConnectToX, QStringLiteral("libqxcb"), "(DISPLAY is unset)",
             " (Qt's X11 plugin is missing: Debian package qt6-qpa-plugins)");
}

Display TryWayland(const std::string& name) {
  return Try(name, CanConnectToWayland, QStringLiteral("libqwayland-"), "(WAYLAND_DISPLAY is unset)",
             " (Qt's Wayland plugin is missing: Debian package qt6-wayland)");
}

std::string CannotOpen(const std::vector<Display>& tried, const std::string& suffix) {
  std::string text = "cannot open display ";
  for (std::size_t i = 0; i < tried.size(); ++i) text += (i > 0 ? " or " : "") + tried[i].told;
  return text + suffix;
}

// The entries of QT_QPA_PLATFORM ("wayland;xcb", "xcb:some-option"), which
// Qt tries in turn. Only X and Wayland are looked at here: any other
// platform is Qt's to try, and its failure is caught as Qt starts.
std::optional<std::string> ChosenPlatformUnavailable(const std::string& chosen) {
  std::vector<Display> tried;
  for (std::size_t start = 0; start <= chosen.size();) {
    const std::size_t end = std::min(chosen.find(';', start), chosen.size());
    const std::string entry = chosen.substr(start, end - start);
    const std::string name = entry.substr(0, entry.find(':'));
    start = end + 1;
    if (name == "xcb") {
      tried.push_back(TryX(Variable("DISPLAY")));
    } else if (name.starts_with("wayland")) {
      // Without WAYLAND_DISPLAY, Wayland's client library connects to this.
      const std::string wayland = Variable("WAYLAND_DISPLAY");
      tried.push_back(TryWayland(wayland.empty() ? "wayland-0" : wayland));
    } else {
      return std::nullopt;
    }
    if (tried.back().usable) return std::nullopt;
  }
  return CannotOpen(tried, " (QT_QPA_PLATFORM is " + PrintableText(chosen) + ")");
}

}  // namespace

// Qt aborts the process when no display it tries can be opened, so the
// displays are tried here first, by QT_QPA_PLATFORM when it is set. Qt is
// then pointed at the one that can be used: it would otherwise try a
// Wayland display before X, or X alone, whichever it finds named.
std::optional<std::string> DisplayUnavailable() {
  if (const std::string chosen = Variable("QT_QPA_PLATFORM"); !chosen.empty()) {
    return ChosenPlatformUnavailable(chosen);
  }
  const std::string x_display = Variable("DISPLAY");
  const std::string wayland_display = Variable("WAYLAND_DISPLAY");
  if (x_display.empty() && wayland_display.empty()) {
    return "no graphical display found (DISPLAY and WAYLAND_DISPLAY are unset)";
  }
  std::vector<Display> tried;
  if (!wayland_display.empty()) {
    tried.push_back(TryWayland(wayland_display));
    if (tried.back().usable) {
      if (x_display.empty()) ::setenv("QT_QPA_PLATFORM", "wayland", 1);
      return std::nullopt;
    }
  }
  if (!x_display.empty()) {
    tried.push_back(TryX(x_display));
    if (tried.back().usable) {
      if (!wayland_display.empty()) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
      return std::nullopt;
    }
  }
  return CannotOpen(tried, "");
}

}  // namespace zarnik::ui
