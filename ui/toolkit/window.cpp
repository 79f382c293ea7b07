// A window's behaviour that is the same on every backend.

#include "ui/toolkit/window.h"

#include <utility>

#include "backend.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/program.h"
#include "ui/toolkit/start_up.h"

namespace zarnik::ui {

void Window::Show() {
  if (!loaded_) {
    loaded_ = true;
    Form_Load();
    detail::CentreOnScreen(*native_, WindowPlace());
    FocusFirstControl();
  }
  detail::ShowInFront(*native_);
}

// Without a destroy function from WhenUnloaded the window is only hidden and can be shown again.
void Window::Unload() {
  detail::Hide(*native_);
  if (!destroy_) return;
  // Destroyed later, not now: the handler that unloads the window may
  // belong to it.
  detail::Defer([alive = std::weak_ptr<Window*>(alive_), destroy = destroy_] {
    // The window may already be gone when this runs, for instance after a second Unload. The
    // lambda holds its own copy of destroy, which therefore survives the window it destroys.
    if (!alive.expired()) destroy();
  });
}

void Window::WhenUnloaded(std::function<void()> destroy) { destroy_ = std::move(destroy); }

void Window::SetTabOrder(std::initializer_list<Control*> order) {
  tab_order_.assign(order.begin(), order.end());
  detail::ApplyTabOrder(*native_, tab_order_);
}

void Window::OnFileDropped(std::function<void(std::string_view path)> handler) {
  on_file_dropped_ = std::move(handler);
  detail::AcceptDrops(*native_);
}

void Window::OnHelpRequested(std::function<void()> handler) { on_help_requested_ = std::move(handler); }

// Takes the first control in tab order that is enabled and a tab stop; with none, the focus stays
// as it is.
void Window::FocusFirstControl() {
  for (Control* control : tab_order_) {
    if (detail::CanTakeFocus(control->native())) {
      detail::Focus(control->native());
      return;
    }
  }
}

// Gives nullptr also when the focused control is not a push button.
PushButton* Window::FocusedButton() const {
  for (Control* control : tab_order_) {
    if (detail::HasFocus(control->native())) return dynamic_cast<PushButton*>(control);
  }
  return nullptr;
}

namespace detail {
namespace {

// True means the key is used up, even if the button has no click handler.
bool Press(PushButton* button) {
  if (button == nullptr || !button->Enabled()) return false;
  Events::Clicked(*button);
  return true;
}

}  // namespace

void Events::CloseRequested(Window& window) {
  RunHandler([&window] { window.Form_QueryUnload(); });
}

// A focused button that is disabled uses nothing, and the default button is not tried in its
// place.
bool Events::EnterPressed(Window& window) {
  // As on Windows, Enter presses the focused button, as Space does.
  if (PushButton* focused = window.FocusedButton()) return Press(focused);
  return Press(window.default_button_);
}

bool Events::EscapePressed(Window& window) { return Press(window.cancel_button_); }

bool Events::HelpPressed(Window& window) {
  if (!window.on_help_requested_) return false;
  RunHandler(window.on_help_requested_);
  return true;
}

// Asks DroppedFile, as Dropped does, so the answer during the drag matches the one at the drop.
bool Events::DragEntered(Window& window, const std::vector<DraggedItem>& items) {
  return window.on_file_dropped_ && DroppedFile(items);
}

void Events::Dropped(Window& window, const std::vector<DraggedItem>& items) {
  if (!window.on_file_dropped_) return;
  if (const auto path = DroppedFile(items)) RunHandler([&] { window.on_file_dropped_(*path); });
}

void Events::Clicked(Control& control) {
  if (control.on_click_) RunHandler(control.on_click_);
}

bool Events::Clickable(const Control& control) { return static_cast<bool>(control.on_click_); }

}  // namespace detail
}  // namespace zarnik::ui
