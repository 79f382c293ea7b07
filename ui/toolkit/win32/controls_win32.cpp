#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "backend.h"
#include "contrast.h"
#include "engine/os/wide_text_windows.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/window.h"
#include "win32/native.h"

namespace zarnik::ui {
namespace {

using detail::ControlKind;
using detail::NativeControl;

struct Creation {
  ControlKind kind;
  const wchar_t* window_class;
  DWORD style;
  DWORD ex_style;
  std::string_view text;
};

// What the standard controls do not do themselves: answer a screen reader
// with the control's accessible name, and draw the focus on a picture box.
LRESULT CALLBACK ControlProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  // This is the pointer that Make registered. It stays good for the window's last messages,
  // because NativeControl destroys the window in its own destructor.
  const auto& control = *reinterpret_cast<const NativeControl*>(data);
  switch (message) {
    case WM_GETOBJECT:
      if (static_cast<LONG>(lparam) == OBJID_CLIENT && detail::TellsMoreThanTheSystem(control)) {
        return detail::AnswerAccessibleObject(control, wparam);
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus rectangle is drawn only while painting, so gaining or losing the focus has to
      // force a repaint.
      if (control.kind == ControlKind::PictureBox) InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_PAINT:
      if (control.kind == ControlKind::PictureBox && GetFocus() == hwnd) {
        // The picture is painted first, or it would cover the rectangle. Returning its result here
        // keeps the message from reaching the default handler twice.
        const LRESULT painted = DefSubclassProc(hwnd, message, wparam, lparam);
        RECT inside;
        GetClientRect(hwnd, &inside);
        const HDC dc = GetDC(hwnd);
        DrawFocusRect(dc, &inside);
        ReleaseDC(hwnd, dc);
        return painted;
      }
      break;
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, ControlProcedure, 0); break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

std::unique_ptr<NativeControl> Make(Window& owner, const ControlSpec& spec, const Creation& how) {
  detail::NativeWindow& window = owner.native();
  auto control = std::make_unique<NativeControl>(window, how.kind, spec.at);
  const int id = window.next_control_id++;
  control->id = id;
  control->hwnd = CreateWindowExW(how.ex_style, how.window_class, os::Widen(how.text).c_str(),
                                  WS_CHILD | WS_VISIBLE | how.style, 0, 0, 0, 0, window.hwnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), detail::Instance(), nullptr);
  if (control->hwnd == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), std::string(spec.name));
  }
  detail::SetObjectName(control->hwnd, spec.name);
  control->accessible_name = os::Widen(spec.accessible_name);
  SetWindowSubclass(control->hwnd, ControlProcedure, 0, reinterpret_cast<DWORD_PTR>(control.get()));
  return control;
}

// Comes last in a constructor: Layout reads the picture, pointer and font choice, and a field set
// later would not show until the next Layout.
NativeControl& Ready(Control& control) {
  control.native().control = &control;
  control.native().Layout();
  return control.native();
}

// A centred label holds one line in its middle, as a static control does
// only for text it shows on one line; longer text wraps from the top.
void CentreOneLine(const NativeControl& label) {
  if (!label.centred) return;
  RECT room;
  GetClientRect(label.hwnd, &room);
  // Measured in the label's current font and compared with its current width, so both must be set
  // before. In a label 200 pixels wide, text of 180 is centred, while text of 240 loses
  // SS_CENTERIMAGE and wraps.
  const RECT needed = detail::MeasureText(label.hwnd, detail::WindowText(label.hwnd), DT_SINGLELINE);
  const LONG_PTR style = GetWindowLongPtrW(label.hwnd, GWL_STYLE);
  const bool one_line = needed.right - needed.left <= room.right - room.left;
  SetWindowLongPtrW(label.hwnd, GWL_STYLE, one_line ? style | SS_CENTERIMAGE : style & ~LONG_PTR{SS_CENTERIMAGE});
  InvalidateRect(label.hwnd, nullptr, TRUE);
}

}  // namespace

namespace detail {

std::wstring WindowText(HWND hwnd) {
  // The extra unit is for the terminating zero, which GetWindowTextW counts as part of the buffer.
  // "Open" gets five units, and the resize below cuts the string to the four copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

RECT MeasureText(HWND control, std::wstring_view text, UINT format) {
  RECT room;
  GetClientRect(control, &room);
  const HDC dc = GetDC(control);
  // A fresh DC holds the system font, not the control's, and would give the wrong measure. The old
  // font goes back before the DC is released.
  const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  // DT_CALCRECT draws nothing and fits the rectangle to the text; without DT_SINGLELINE or a
  // wrapping flag, only line breaks in the text start new lines. DT_NOPREFIX measures an ampersand
  // as a character.
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &room, format | DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, before);
  ReleaseDC(control, dc);
  return room;
}

GdiObject<HFONT> MakeFont(const FontChoice& choice, UINT dpi) {
  LOGFONTW font{};
  // A negative height means the height of the characters without the internal leading, as point
  // sizes do. 9 points give -12 at 96 DPI and -18 at 144.
  font.lfHeight = -static_cast<LONG>(std::lround(choice.points * dpi / 72.0));
  font.lfWeight = choice.bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  // The last unit stays zero from the initialisation above, so a longer face name is cut but still
  // terminated.
  choice.face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return GdiObject<HFONT>(CreateFontIndirectW(&font));
}

NativeControl::NativeControl(NativeWindow& parent, ControlKind control_kind, const Placement& place)
    : window(parent), kind(control_kind), at(place) {
  window.controls.push_back(this);
}

// The parent window's object must outlive the control, as its list is changed here. The handle is
// null when creation failed, and then there is no window to destroy.
NativeControl::~NativeControl() {
  std::erase(window.controls, this);
  if (hwnd == nullptr) return;
  ClearObjectName(hwnd);
  DestroyWindow(hwnd);
}

void NativeControl::Layout() {
  const UINT dpi = window.layout_dpi;
  int width = ToPixels(at.width, dpi);
  int height = ToPixels(at.height, dpi);
  if (kind == ControlKind::Image) {
    bitmap = LoadBitmapAsset(picture, dpi);
    SendMessageW(hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.get()));
    const SIZE size = BitmapSize(bitmap.get());
    width = size.cx;
    height = size.cy;
  }
  if (kind == ControlKind::PictureBox) {
    const int side = MulDiv(32, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    icon = LoadIconAsset(picture, side);
    SendMessageW(hwnd, STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
    // The sunken frame is the display's, whatever the text size.
    width = height = side + 2 * GetSystemMetricsForDpi(SM_CXEDGE, window.dpi);
  }
  SetWindowPos(hwnd, nullptr, ToPixels(at.left, dpi), ToPixels(at.top, dpi), width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The pointer is the display's size, as the system's own pointers are.
  if (pointer_asset) pointer = LoadCursorAsset(*pointer_asset, window.dpi);
  auto old_font = std::move(font);
  if (font_choice) font = MakeFont(*font_choice, dpi);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font.get() : window.font.get()), TRUE);
  if (kind == ControlKind::Label) CentreOneLine(*this);
}

void MarkDefault(NativeControl& button) { SendMessageW(button.hwnd, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE); }

void ShowFieldText(NativeControl& field, std::string_view text) {
  SetWindowTextW(field.hwnd, os::Widen(text).c_str());
  SendMessageW(field.hwnd, EM_SETSEL, 0, 0);
}

void SetToolTip(NativeControl& control, std::string_view text) {
  const HWND tips = control.window.ToolTips();
  std::wstring wide = os::Widen(text);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = control.window.hwnd;
  tool.uId = reinterpret_cast<UINT_PTR>(control.hwnd);
  // The tip is made afresh; the tool control keeps its own copy of the text.
  SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  if (wide.empty()) return;
  tool.lpszText = wide.data();
  SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace detail

Control::Control(std::unique_ptr<NativeControl> native) : native_(std::move(native)) {}
Control::~Control() = default;

void Control::SetEnabled(bool enabled) { EnableWindow(native_->hwnd, enabled ? TRUE : FALSE); }
bool Control::Enabled() const { return IsWindowEnabled(native_->hwnd) != FALSE; }

PushButton::PushButton(Window& owner, const ControlSpec& spec, std::string_view caption)
    : Control(Make(owner, spec, {ControlKind::Button, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, caption})),
      owner_(owner) {
  Ready(*this);
}

// ES_READONLY stops typing but still lets the user select and copy the text.
LockedTextBox::LockedTextBox(Window& owner, const ControlSpec& spec)
    : Control(Make(owner, spec,
                   {ControlKind::TextBox, L"EDIT", WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, ""})) {
  Ready(*this);
}

std::string LockedTextBox::Text() const { return os::Narrow(detail::WindowText(native().hwnd)); }

Label::Label(Window& owner, const ControlSpec& spec, const LabelStyle& style)
    : Control(Make(owner, spec,
                   {ControlKind::Label, L"STATIC",
                    static_cast<DWORD>(SS_NOTIFY | SS_NOPREFIX | (style.centred ? SS_CENTER : SS_LEFT) |
                                       (style.border ? WS_BORDER : 0)),
                    0, style.caption})) {
  NativeControl& label = native();
  label.centred = style.centred;
  if (style.fore_color) {
    label.fore_color = LabelTextColour(
        style, {detail::FromColorRef(GetSysColor(COLOR_BTNFACE)), detail::FromColorRef(GetSysColor(COLOR_BTNTEXT)),
                detail::FromColorRef(GetSysColor(COLOR_HOTLIGHT))});
  }
  if (style.font)
    label.font_choice = detail::FontChoice{os::Widen(style.font->face), style.font->points, style.font->bold};
  label.pointer_asset = style.mouse_pointer;
  switch (style.role) {
    case LabelRole::Link: label.accessible_role = ROLE_SYSTEM_LINK; break;
    case LabelRole::Status:
      label.accessible_role = ROLE_SYSTEM_STATUSBAR;
      detail::MakeLiveRegion(label);
      break;
    case LabelRole::Text: break;
  }
  Ready(*this);
}

std::string Label::Caption() const { return os::Narrow(detail::WindowText(native().hwnd)); }

void Label::SetCaption(std::string_view caption) {
  SetWindowTextW(native().hwnd, os::Widen(caption).c_str());
  CentreOneLine(native());
  if (native().accessible_role == ROLE_SYSTEM_STATUSBAR) detail::AnnounceChange(native());
}

Image::Image(Window& owner, const ControlSpec& spec, Asset picture)
    : Control(Make(owner, spec, {ControlKind::Image, L"STATIC", SS_BITMAP | SS_NOTIFY, 0, ""})) {
  native().picture = picture;
  Ready(*this);
}

// WS_TABSTOP lets the Tab key reach the picture; ControlProcedure then draws the focus that a
// static control does not show.
PictureBox::PictureBox(Window& owner, const ControlSpec& spec, Asset picture)
    : Control(Make(owner, spec,
                   {ControlKind::PictureBox, L"STATIC", WS_TABSTOP | SS_ICON | SS_CENTERIMAGE, WS_EX_CLIENTEDGE, ""})) {
  native().picture = picture;
  Ready(*this);
}

}  // namespace zarnik::ui
