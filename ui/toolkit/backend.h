#pragma once

// Where the layer meets a backend (ui/toolkit/qt/, ui/toolkit/win32/). The
// layer keeps the behaviour that is the same on every toolkit: a window's
// first show, Enter and Escape, which drops a window takes, deferred
// destruction, the top-level handler, the error box for a web page that
// cannot be opened.
// A backend supplies the native primitives below it and reports the user's
// actions through Events.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dropped_file.h"
#include "ui/toolkit/units.h"

namespace zarnik::ui {

class Control;
class Window;

namespace detail {

struct NativeWindow;
struct NativeControl;

// Primitives of a backend.
// Frame included; then `place` steps of about a caption's height down and
// to the right, so that windows that open together can each be seen.
void CentreOnScreen(NativeWindow& window, int place);
void ShowInFront(NativeWindow& window);  // shown, raised and active
void Hide(NativeWindow& window);
void ApplyTabOrder(NativeWindow& window, const std::vector<Control*>& order);
bool CanTakeFocus(const NativeControl& control);  // enabled and reached by Tab
void Focus(NativeControl& control);
bool HasFocus(const NativeControl& control);
void MarkDefault(NativeControl& button);  // drawn as the window's default button
// The field shows `text` from its beginning.
void ShowFieldText(NativeControl& field, std::string_view text);
void SetToolTip(NativeControl& control, std::string_view text);  // "" for none
// From now on the window reports what is dragged over it and dropped on it.
void AcceptDrops(NativeWindow& window);

// Hands `url` to the desktop's browser and returns without waiting for it.
// When it cannot be opened, `failed` is called with the reason: before this
// returns, or later from the event loop.
void StartBrowser(NativeHandle owner, std::string_view url, int show_command,
                  std::function<void(std::string_view reason)> failed);

// The environment variable that tells a program started for one more map
// its window's place (see WindowPlace).
inline constexpr char kWindowPlaceVariable[] = "ZARNIK_WINDOW_PLACE";

// Runs `work` once the current handler has returned.
void Defer(std::function<void()> work);
// Handles events until QuitEventLoop; returns its exit status.
int RunEventLoop();
// Hides every window and makes RunEventLoop return; no handler runs after it.
void QuitEventLoop(int exit_status);
// The name the program was set up with, the error box's title.
std::string ProgramName();

// What a backend reports.
struct Events {
  static void CloseRequested(Window& window);
  // Press the focused button (Enter only) or else the window's default or
  // cancel button; false when there is none that is enabled, and the key is
  // the focused control's to handle.
  static bool EnterPressed(Window& window);
  static bool EscapePressed(Window& window);
  // F1: true when the window handles it.
  static bool HelpPressed(Window& window);
  // Whether the window takes these items when they are dropped; the
  // backend shows the answer in the pointer while they are dragged.
  static bool DragEntered(Window& window, const std::vector<DraggedItem>& items);
  static void Dropped(Window& window, const std::vector<DraggedItem>& items);
  static void Clicked(Control& control);
  // Whether a click on the control does something, and so is offered to
  // screen readers as the control's action.
  static bool Clickable(const Control& control);
};

}  // namespace detail
}  // namespace zarnik::ui
