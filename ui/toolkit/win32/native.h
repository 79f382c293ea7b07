#pragma once

// What the Win32 implementation of the toolkit layer shares between its files.

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "dropped_file.h"
#include "ui/toolkit/units.h"
#include "ui/toolkit/window.h"

namespace zarnik::ui {

class Control;

namespace detail {

// Twips to the pixels of a display with `dpi` dots per inch.
inline int ToPixels(Twips twips, UINT dpi) { return MulDiv(twips, static_cast<int>(dpi), 1440); }

inline COLORREF ToColorRef(Colour colour) { return RGB(RedOf(colour), GreenOf(colour), BlueOf(colour)); }
// COLORREF is 0x00BBGGRR too.
inline Colour FromColorRef(COLORREF colour) { return static_cast<Colour>(colour & 0xFFFFFF); }

struct GdiObjectDeleter {
  void operator()(void* object) const { DeleteObject(static_cast<HGDIOBJ>(object)); }
};
template <typename Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

struct CursorDeleter {
  void operator()(HCURSOR cursor) const { DestroyCursor(cursor); }
};
using CursorHandle = std::unique_ptr<std::remove_pointer_t<HCURSOR>, CursorDeleter>;

struct FontChoice {
  std::wstring face;
  double points;
  bool bold;
};

// A font of `points` for a display of `dpi`.
GdiObject<HFONT> MakeFont(const FontChoice& choice, UINT dpi);

enum class ControlKind { Button, TextBox, Label, Image, PictureBox };

struct NativeWindow;

struct NativeControl {
  NativeControl(NativeWindow& window, ControlKind kind, const Placement& at);
  ~NativeControl();
  NativeControl(const NativeControl&) = delete;
  NativeControl& operator=(const NativeControl&) = delete;

  // Places, sizes and dresses the control for its window's DPI.
  void Layout();

  NativeWindow& window;
  const ControlKind kind;
  const Placement at;
  HWND hwnd = nullptr;
  Control* control = nullptr;    // told of clicks
  int id = 0;                    // its WM_COMMAND identifier
  std::wstring accessible_name;  // "": the system's own name for the control
  LONG accessible_role = 0;      // 0: the system's own role for the control

  // Labels.
  std::optional<Colour> fore_color;
  std::optional<FontChoice> font_choice;
  GdiObject<HFONT> font;
  bool centred = false;
  std::optional<Asset> pointer_asset;
  CursorHandle pointer;  // made for the DPI

  // Pictures, made for the DPI.
  Asset picture = Asset::ProgramIcon;
  GdiObject<HBITMAP> bitmap;
  IconHandle icon;
};

struct NativeWindow {
  NativeWindow(Window& owner, const WindowSpec& spec);
  ~NativeWindow();
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // Sizes the window and its controls, fonts and icons for `dpi` and the
  // user's text size.
  void Layout(UINT new_dpi);
  HBRUSH Background() const;
  NativeControl* ControlOf(HWND child) const;
  // The window's tooltip control, made when first asked for.
  HWND ToolTips();

  Window& owner;
  HWND hwnd = nullptr;
  const Twips width;
  const Twips height;
  const Asset icon_asset;
  DWORD style = 0;
  DWORD ex_style = 0;
  UINT dpi = USER_DEFAULT_SCREEN_DPI;
  // What the design is laid out for: the display's DPI grown by the text
  // size the user chose, as the design grows with a larger font. Frames,
  // window icons and pointers follow the display's DPI alone.
  UINT layout_dpi = USER_DEFAULT_SCREEN_DPI;
  GdiObject<HBRUSH> back_brush;  // none: the system's button face
  GdiObject<HFONT> font;         // the default font of the controls
  IconHandle big_icon;
  IconHandle small_icon;
  std::vector<NativeControl*> controls;
  HWND focus = nullptr;      // given back when the window is activated again
  HWND tool_tips = nullptr;  // owned by the window, and destroyed with it
  int next_control_id = 100;
};

// The user's text size (Settings, Accessibility, Text size) in percent of
// the system's, 100 to 225.
int TextScalePercent();

// Makes the window an OLE drop target, which refuses while it is dragged
// what the layer would refuse when dropped; false when OLE cannot take it,
// and the shell's WM_DROPFILES must do.
bool RegisterDropTarget(NativeWindow& window);
// The files of a shell drop, as the layer judges them.
std::vector<DraggedItem> DroppedItems(HDROP drop);

// Whether a screen reader is told more of the control than the system tells
// (a name, a role, a click as its default action), and the accessible
// object it is then given, as the answer to WM_GETOBJECT.
bool TellsMoreThanTheSystem(const NativeControl& control);
LRESULT AnswerAccessibleObject(const NativeControl& control, WPARAM wparam);
// A status line made a live region, whose changes readers announce.
void MakeLiveRegion(const NativeControl& label);
void AnnounceChange(const NativeControl& label);

// The program's state.
HINSTANCE Instance();
const wchar_t* WindowClassName();
// The hidden window that owns dialog windows, keeping them off the taskbar
// without tying them to another window.
HWND HiddenOwner();
bool IsProgramWindow(HWND window);
bool ProgramEnding();
// Whether a WaitCursor lives: the pointer over the windows is the wait cursor.
bool WaitCursorShown();
// The program's window behind `hwnd`, a top-level window, or nullptr.
NativeWindow* ProgramWindowOf(HWND hwnd);
// Hands one message of the event loop to its window.
void Dispatch(MSG& message);
LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// A window's or control's text.
std::wstring WindowText(HWND hwnd);
// The room `text` takes in the control's font when drawn by DrawTextW with
// `format` within the control's client area.
RECT MeasureText(HWND control, std::wstring_view text, UINT format);

// The designer's name of a window or control, kept as a window property.
void SetObjectName(HWND hwnd, std::string_view name);
void ClearObjectName(HWND hwnd);

// GDI+, which decodes the GIF banner; the start returns its token.
ULONG_PTR StartPictureDecoder();
void StopPictureDecoder(ULONG_PTR token);

// The built-in pictures, from the program's resources.
IconHandle LoadIconAsset(Asset asset, int size);
// The pictures drawn for several scales as drawn nearest to `dpi`.
CursorHandle LoadCursorAsset(Asset asset, UINT dpi);
GdiObject<HBITMAP> LoadBitmapAsset(Asset asset, UINT dpi);
SIZE BitmapSize(HBITMAP bitmap);

}  // namespace detail
}  // namespace zarnik::ui
