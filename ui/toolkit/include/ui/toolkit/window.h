#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/units.h"

namespace zarnik::ui {

class Control;
class PushButton;
namespace detail {
struct NativeWindow;
struct Events;
}  // namespace detail

enum class BorderStyle {
  ToolWindow,  // small caption with a close box only, fixed size
  Dialog,      // caption with a close box only, fixed size, no taskbar button
};

struct WindowSpec {
  std::string name;  // the designer's name, also the native object's name
  std::string caption;
  BorderStyle border;
  Twips width;  // of the client area
  Twips height;
  Asset icon;
};

// A top-level window. Subclasses hold their controls as members and handle
// events in methods named after control and event.
class Window {
 public:
  explicit Window(const WindowSpec& spec);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows the window modeless and without an owner, running Form_Load
  // before the first show, centring it on the screen and focusing the first
  // control of the tab order that can take the focus; a window already shown
  // comes to the front.
  void Show();

  // Closes the window. It is destroyed once the current handler has
  // returned, through the callback given to WhenUnloaded.
  void Unload();
  void WhenUnloaded(std::function<void()> destroy);

  // The background colour; the system's button face until set.
  void SetBackColor(Colour colour);

  // Tab moves through these controls in this order; the first that can
  // take the focus has it when the window first opens.
  void SetTabOrder(std::initializer_list<Control*> order);

  // Dropping one local file onto the window, not a folder, calls `handler`
  // with its UTF-8 path. Several items, a folder or anything else is refused
  // while it is dragged and changes nothing.
  void OnFileDropped(std::function<void(std::string_view path)> handler);

  // F1 in the window, wherever its focus is, calls `handler`.
  void OnHelpRequested(std::function<void()> handler);

  NativeHandle Handle() const;

  detail::NativeWindow& native() const { return *native_; }

 protected:
  virtual void Form_Load() {}
  // A request to close the window (close box, system menu, Alt+F4).
  virtual void Form_QueryUnload() { Unload(); }

 private:
  friend struct detail::Events;
  friend class PushButton;

  void FocusFirstControl();
  PushButton* FocusedButton() const;

  std::unique_ptr<detail::NativeWindow> native_;
  std::function<void()> destroy_;
  // Expires with the window, so that a destruction deferred by Unload does
  // not run for a window that has gone by other means.
  std::shared_ptr<Window*> alive_ = std::make_shared<Window*>(this);
  bool loaded_ = false;
  std::vector<Control*> tab_order_;
  PushButton* default_button_ = nullptr;  // Enter
  PushButton* cancel_button_ = nullptr;   // Escape
  std::function<void(std::string_view)> on_file_dropped_;
  std::function<void()> on_help_requested_;
};

}  // namespace zarnik::ui
