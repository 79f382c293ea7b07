#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "backend.h"
#include "engine/os/wide_text_windows.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/window.h"
#include "win32/native.h"

namespace zarnik::ui {
namespace detail {
namespace {

// The dialog font of Windows, which Wine maps to its own Tahoma.
const FontChoice kDefaultFont{L"MS Shell Dlg 2", 8, false};

// Null until WM_NCCREATE has stored the pointer, and again once the destructor has cleared it.
NativeWindow* WindowOf(HWND hwnd) { return reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// The returned brush fills the control, while SetBkColor fills behind the letters, so a label
// needs both in the same colour. Labels stay on the button face even when the window has its own
// back colour.
HBRUSH ColourControl(const NativeWindow& window, const NativeControl* control, HDC dc) {
  if (control == nullptr || control->kind != ControlKind::Label) return window.Background();
  SetTextColor(dc, control->fore_color ? ToColorRef(*control->fore_color) : GetSysColor(COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return GetSysColorBrush(COLOR_BTNFACE);
}

// True means the pointer is set and the message is finished; false leaves it to the default
// handling, which shows the class's arrow or the control's own pointer.
bool SetPointer(const NativeWindow& window, HWND child, LPARAM lparam) {
  const NativeControl* control = window.ControlOf(child);
  if (control == nullptr || !control->pointer || LOWORD(lparam) != HTCLIENT) return false;
  SetCursor(control->pointer.get());
  return true;
}

void Command(NativeWindow& window, WPARAM wparam, LPARAM lparam) {
  if (NativeControl* control = window.ControlOf(reinterpret_cast<HWND>(lparam))) {
    // BN_CLICKED and STN_CLICKED; the text box reports only its focus.
    if (HIWORD(wparam) == BN_CLICKED && control->kind != ControlKind::TextBox && control->control != nullptr) {
      Events::Clicked(*control->control);
    }
    return;
  }
  // Escape, as IsDialogMessageW reports it; Enter has been offered to the
  // window before IsDialogMessageW saw it.
  if (LOWORD(wparam) == IDCANCEL) Events::EscapePressed(window.owner);
}

}  // namespace

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<NativeWindow*>(create->lpCreateParams)->hwnd = hwnd;
  }
  NativeWindow* window = WindowOf(hwnd);
  if (window == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);

  switch (message) {
    case WM_COMMAND:
      if (!ProgramEnding()) Command(*window, wparam, lparam);
      return 0;
    case WM_CLOSE:
      // The window decides, in its own handler; it is never closed here.
      if (!ProgramEnding()) Events::CloseRequested(window->owner);
      return 0;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, window->Background());
      return 1;
    }
    case WM_CTLCOLORSTATIC: {
      // A read-only text box asks here too; it keeps the system's colours.
      const NativeControl* control = window->ControlOf(reinterpret_cast<HWND>(lparam));
      if (control != nullptr && control->kind == ControlKind::TextBox) break;
      return reinterpret_cast<LRESULT>(ColourControl(*window, control, reinterpret_cast<HDC>(wparam)));
    }
    case WM_CTLCOLORBTN:
      // The corners around a themed button show the window's own colour.
      return reinterpret_cast<LRESULT>(window->Background());
    case WM_SETCURSOR:
      if (WaitCursorShown() && LOWORD(lparam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      if (SetPointer(*window, reinterpret_cast<HWND>(wparam), lparam)) return TRUE;
      break;
    case WM_ACTIVATE:
      // A plain window, unlike a dialog, forgets its focused control when it
      // is deactivated.
      if (LOWORD(wparam) == WA_INACTIVE) {
        const HWND focused = GetFocus();
        if (focused != nullptr && IsChild(hwnd, focused)) window->focus = focused;
      } else if (window->focus != nullptr && IsWindow(window->focus)) {
        SetFocus(window->focus);
        return 0;
      }
      break;
    case WM_DPICHANGED: window->Layout(HIWORD(wparam)); return 0;
    case WM_SETTINGCHANGE:
      // The user's text size may have changed; the window keeps its centre.
      if (window->layout_dpi != static_cast<UINT>(MulDiv(static_cast<int>(window->dpi), TextScalePercent(), 100))) {
        RECT before;
        GetWindowRect(hwnd, &before);
        window->Layout(window->dpi);
        RECT after;
        GetWindowRect(hwnd, &after);
        SetWindowPos(hwnd, nullptr, before.left - ((after.right - after.left) - (before.right - before.left)) / 2,
                     before.top - ((after.bottom - after.top) - (before.bottom - before.top)) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    case WM_DROPFILES: {
      const auto drop = reinterpret_cast<HDROP>(wparam);
      const std::vector<DraggedItem> items = DroppedItems(drop);
      DragFinish(drop);
      if (!ProgramEnding()) Events::Dropped(window->owner, items);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

NativeWindow::NativeWindow(Window& shown_for, const WindowSpec& spec)
    : owner(shown_for), width(spec.width), height(spec.height), icon_asset(spec.icon) {
  style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  // A tool window has no taskbar button and no place in Alt+Tab unless it
  // asks for them; the program's main window does.
  ex_style = spec.border == BorderStyle::ToolWindow ? WS_EX_TOOLWINDOW | WS_EX_APPWINDOW : WS_EX_DLGMODALFRAME;
  const HWND owner_window = spec.border == BorderStyle::Dialog ? HiddenOwner() : nullptr;
  CreateWindowExW(ex_style, WindowClassName(), os::Widen(spec.caption).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, 0,
                  0, owner_window, nullptr, Instance(), this);
  if (hwnd == nullptr) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), spec.name);
  SetObjectName(hwnd, spec.name);
  Layout(GetDpiForWindow(hwnd));
}

// The stored pointer is cleared before DestroyWindow, so the messages it sends go to
// DefWindowProcW and not to an object being destroyed. The members are released after this body,
// so the brush, font and icons outlast the window that uses them.
NativeWindow::~NativeWindow() {
  ClearObjectName(hwnd);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
}

void NativeWindow::Layout(UINT new_dpi) {
  dpi = new_dpi;
  layout_dpi = static_cast<UINT>(MulDiv(static_cast<int>(dpi), TextScalePercent(), 100));
  RECT frame{0, 0, ToPixels(width, layout_dpi), ToPixels(height, layout_dpi)};
  AdjustWindowRectExForDpi(&frame, style, FALSE, ex_style, dpi);
  SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  big_icon = LoadIconAsset(icon_asset, GetSystemMetricsForDpi(SM_CXICON, dpi));
  small_icon = LoadIconAsset(icon_asset, GetSystemMetricsForDpi(SM_CXSMICON, dpi));
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon.get()));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon.get()));

  // The controls let go of the old font before it is deleted.
  auto old_font = std::move(font);
  font = MakeFont(kDefaultFont, layout_dpi);
  for (NativeControl* control : controls) control->Layout();
}

// The caller must not delete the brush: it belongs either to back_brush or to the system.
HBRUSH NativeWindow::Background() const { return back_brush ? back_brush.get() : GetSysColorBrush(COLOR_BTNFACE); }

HWND NativeWindow::ToolTips() {
  if (tool_tips == nullptr) {
    tool_tips =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, Instance(), nullptr);
    if (tool_tips == nullptr)
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "tooltips");
  }
  return tool_tips;
}

// Gives nullptr for a window that is not in the list, such as the tooltip control.
NativeControl* NativeWindow::ControlOf(HWND child) const {
  const auto found =
      std::find_if(controls.begin(), controls.end(), [child](const NativeControl* c) { return c->hwnd == child; });
  return found == controls.end() ? nullptr : *found;
}

void CentreOnScreen(NativeWindow& window, int place) {
  RECT frame;
  GetWindowRect(window.hwnd, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window.hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int frame_width = frame.right - frame.left;
  const int frame_height = frame.bottom - frame.top;
  const int left = work.left + (work.right - work.left - frame_width) / 2;
  const int top = work.top + (work.bottom - work.top - frame_height) / 2;
  // A step is the caption's height; the row starts over where the screen
  // ends.
  const int step = GetSystemMetricsForDpi(SM_CYCAPTION, window.dpi) + GetSystemMetricsForDpi(SM_CYFRAME, window.dpi);
  const int room = std::min(work.right - left - frame_width, work.bottom - top - frame_height);
  const int steps = room > step ? place % (room / step + 1) : 0;
  SetWindowPos(window.hwnd, nullptr, left + steps * step, top + steps * step, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The monitor it now stands on may have another DPI.
  if (const UINT dpi = GetDpiForWindow(window.hwnd); dpi != window.dpi) window.Layout(dpi);
}

void ShowInFront(NativeWindow& window) {
  ShowWindow(window.hwnd, SW_SHOW);
  // The focus is drawn from the start, not only once a key has been used.
  SendMessageW(window.hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  SetForegroundWindow(window.hwnd);
  // Windows may refuse to bring the window to the front; the focus then waits for WM_ACTIVATE.
  if (window.focus != nullptr && GetActiveWindow() == window.hwnd) SetFocus(window.focus);
}

void Hide(NativeWindow& window) { ShowWindow(window.hwnd, SW_HIDE); }

// The first control goes to the top and each next one directly behind the one before, so A, B, C
// are walked in that order, ahead of controls left out of the list.
void ApplyTabOrder(NativeWindow&, const std::vector<Control*>& order) {
  // Tab walks a window's controls in their z-order.
  HWND previous = HWND_TOP;
  for (Control* control : order) {
    SetWindowPos(control->native().hwnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control->native().hwnd;
  }
}

bool CanTakeFocus(const NativeControl& control) {
  return IsWindowEnabled(control.hwnd) && (GetWindowLongW(control.hwnd, GWL_STYLE) & WS_TABSTOP) != 0;
}

bool HasFocus(const NativeControl& control) { return GetFocus() == control.hwnd; }

// WM_DROPFILES is the fallback when OLE does not take the window.
void AcceptDrops(NativeWindow& window) {
  if (!RegisterDropTarget(window)) DragAcceptFiles(window.hwnd, TRUE);
}

int TextScalePercent() {
  DWORD percent = 100;
  DWORD size = sizeof percent;
  RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", L"TextScaleFactor", RRF_RT_REG_DWORD, nullptr,
               &percent, &size);
  return static_cast<int>(std::clamp<DWORD>(percent, 100, 225));
}

// The class is checked first, since windows of other classes may keep something else in their user
// data.
NativeWindow* ProgramWindowOf(HWND hwnd) { return IsProgramWindow(hwnd) ? WindowOf(hwnd) : nullptr; }

// Remembers the control even when the window is not active, so a choice made before the window is
// shown takes effect in ShowInFront or on activation.
void Focus(NativeControl& control) {
  control.window.focus = control.hwnd;
  if (GetActiveWindow() == control.window.hwnd) SetFocus(control.hwnd);
}

}  // namespace detail

// The Window is still being constructed here; NativeWindow's constructor only keeps the reference.
Window::Window(const WindowSpec& spec) : native_(std::make_unique<detail::NativeWindow>(*this, spec)) {}

Window::~Window() = default;

void Window::SetBackColor(Colour colour) {
  // Replacing the brush deletes the old one; the repaint asked for next erases with the new one
  // through Background.
  native_->back_brush.reset(CreateSolidBrush(detail::ToColorRef(colour)));
  InvalidateRect(native_->hwnd, nullptr, TRUE);
}

NativeHandle Window::Handle() const { return reinterpret_cast<NativeHandle>(native_->hwnd); }

}  // namespace zarnik::ui
