// The frame a window's fixed border asks the X window manager for. Qt's
// own Motif hints leave the window its resize handles, held back only by a
// minimum size equal to the maximum, and some window managers do not follow
// the Motif hints at all.

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qt/native.h"

namespace zarnik::ui::detail {
namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyOf = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t AtomOf(xcb_connection_t* x, std::string_view name) {
  const ReplyOf<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

ReplyOf<xcb_get_property_reply_t> PropertyOf(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type) {
  return ReplyOf<xcb_get_property_reply_t>(
      xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, type, 0, 1024), nullptr));
}

// The running window manager's name, from the window it names as its own
// (EWMH's _NET_SUPPORTING_WM_CHECK); "" when there is none.
std::string_view WindowManagerName(xcb_connection_t* x, xcb_window_t root, std::string& storage) {
  const auto check = PropertyOf(x, root, AtomOf(x, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
  if (!check || xcb_get_property_value_length(check.get()) < 4) return {};
  const xcb_window_t own = *static_cast<const xcb_window_t*>(xcb_get_property_value(check.get()));
  const auto name = PropertyOf(x, own, AtomOf(x, "_NET_WM_NAME"), AtomOf(x, "UTF8_STRING"));
  if (!name) return {};
  storage.assign(static_cast<const char*>(xcb_get_property_value(name.get())),
                 static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
  return storage;
}

// The Motif hints of a fixed window with a close box only: it can be moved
// and closed; its frame has a border, a caption and a window menu, and no
// handles to resize it by.
constexpr std::uint32_t kMotifFunctionsAndDecorations = 0x1 | 0x2;
constexpr std::uint32_t kMoveAndClose = 0x04 | 0x20;
constexpr std::uint32_t kBorderCaptionAndMenu = 0x02 | 0x08 | 0x10;

}  // namespace

void AskForFrame(QWidget& window) {
  const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* x = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());

  const xcb_atom_t motif = AtomOf(x, "_MOTIF_WM_HINTS");
  const std::array<std::uint32_t, 5> hints{kMotifFunctionsAndDecorations, kMoveAndClose, kBorderCaptionAndMenu, 0, 0};
  xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, hints.size(), hints.data());

  // Openbox takes a window's minimize and maximize buttons and actions from
  // its type alone, not from the Motif hints. Of the types it knows, a
  // toolbar is the one it gives neither, and a Windows tool window is meant
  // as a floating toolbar. It is put first, before the types Qt chose,
  // which other window managers keep, as they follow the Motif hints.
  std::string name;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  if (WindowManagerName(x, root, name) == "Openbox") {
    const xcb_atom_t type = AtomOf(x, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolbar = AtomOf(x, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    std::vector<xcb_atom_t> types{toolbar};
    if (const auto chosen = PropertyOf(x, id, type, XCB_ATOM_ATOM)) {
      const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(chosen.get()));
      const int count = xcb_get_property_value_length(chosen.get()) / 4;
      for (int i = 0; i < count; ++i) {
        if (atoms[i] != toolbar) types.push_back(atoms[i]);
      }
    }
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(types.size()),
                        types.data());
  }
  xcb_flush(x);
}

}  // namespace zarnik::ui::detail
