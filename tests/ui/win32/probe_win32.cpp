// The shared window tests' probe over the real Win32 controls.

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/os/wide_text_windows.h"
#include "native_windows.h"
#include "ui/shared/probe.h"
#include "ui/toolkit/work_aside.h"

namespace zarnik::test::probe {
namespace {

HWND HandleOf(Control control) { return static_cast<HWND>(control.native()); }

// RECT holds edges while Rect holds a corner and a size, so the edges {10, 20, 110, 70} become
// {10, 20, 100, 50}.
Rect RectOf(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

// Both Enter keys have the code VK_RETURN; `extended` alone tells the keypad's from the main one.
struct VirtualKey {
  WPARAM key;
  bool extended;
};

VirtualKey VirtualKeyOf(Key key) {
  switch (key) {
    case Key::Return: return {VK_RETURN, false};
    case Key::KeypadEnter: return {VK_RETURN, true};
    case Key::Escape: return {VK_ESCAPE, false};
    case Key::Space: return {VK_SPACE, false};
    case Key::Tab: return {VK_TAB, false};
    case Key::F1: return {VK_F1, false};
  }
  return {0, false};
}

// The dialog's field for the file name: a combo box or, in older layouts, an edit.
HWND NameField(HWND dialog) {
  const HWND combo = GetDlgItem(dialog, cmb13);
  return combo != nullptr ? combo : GetDlgItem(dialog, edt1);
}

// The open-file dialog has a list of file types; a message box has none.
bool IsFileDialog(HWND box) { return GetDlgItem(box, cmb1) != nullptr; }

}  // namespace

Control Window(std::string_view name) { return Control(win32::TopLevel(std::string(name))); }

Control Find(std::string_view window, std::string_view control) {
  return Control(win32::Control(std::string(window), std::string(control)));
}

int CountWindows(std::string_view name) { return win32::CountTopLevels(std::string(name)); }
// Asks the system about the handle, so a Control kept after its window was destroyed gives false.
bool Exists(Control control) { return IsWindow(HandleOf(control)) != FALSE; }
std::string NameOf(Control control) { return win32::NameOf(HandleOf(control)); }
std::string TextOf(Control control) { return win32::TextOf(HandleOf(control)); }
std::string ToolTipOf(Control control) { return win32::ToolTipOf(HandleOf(control)); }
bool IsEnabled(Control control) { return IsWindowEnabled(HandleOf(control)) != FALSE; }
bool IsVisible(Control control) { return control && IsWindowVisible(HandleOf(control)) != FALSE; }

// The low style bits mean something else in each window class: the bit of ES_READONLY is BS_BOTTOM
// on a button, so the class must match too.
bool IsReadOnly(Control control) {
  return win32::ClassOf(HandleOf(control)) == "Edit" && win32::HasStyle(HandleOf(control), ES_READONLY);
}

// A button's kind is a number in the low bits, not a flag. BS_AUTOCHECKBOX, 3, contains the bit of
// BS_DEFPUSHBUTTON, 1, so the whole field is masked out and compared.
bool IsDefaultButton(Control control) {
  return win32::ClassOf(HandleOf(control)) == "Button" &&
         (GetWindowLongPtrW(HandleOf(control), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// WS_TABSTOP shares its bit with WS_MAXIMIZEBOX, so the answer has this meaning for controls only,
// not for top-level windows.
bool TakesFocus(Control control) { return win32::HasStyle(HandleOf(control), WS_TABSTOP); }

Rect PlaceOf(Control control) {
  const win32::Place place = win32::PlaceOf(HandleOf(control));
  return {place.left, place.top, place.width, place.height};
}

Size ClientSizeOf(Control control) {
  const SIZE size = win32::ClientSizeOf(HandleOf(control));
  return {size.cx, size.cy};
}

Rect FrameOf(Control window) {
  RECT frame;
  GetWindowRect(HandleOf(window), &frame);
  return RectOf(frame);
}

Rect WorkAreaOf(Control window) {
  MONITORINFO monitor{};
  // GetMonitorInfoW fails unless the structure's size is filled in beforehand.
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(HandleOf(window), MONITOR_DEFAULTTOPRIMARY), &monitor);
  return RectOf(monitor.rcWork);
}

Frame FrameButtonsOf(Control window) {
  const HWND hwnd = HandleOf(window);
  return {win32::HasStyle(hwnd, WS_CAPTION | WS_SYSMENU), win32::HasStyle(hwnd, WS_MINIMIZEBOX),
          win32::HasStyle(hwnd, WS_MAXIMIZEBOX), win32::HasStyle(hwnd, WS_THICKFRAME)};
}

int TextWidthIn(Control control, const std::string& text) { return win32::TextWidthIn(HandleOf(control), text); }

Wrapped WrapIn(Control control, const std::string& text) {
  const win32::Wrapped wrapped = win32::WrapIn(HandleOf(control), text);
  return {wrapped.height, wrapped.lines};
}

std::vector<std::uint32_t> PixelsOf(Control control) {
  const std::vector<DWORD> pixels = win32::PixelsOf(HandleOf(control));
  // Copied element by element, since DWORD is unsigned long here, another type than std::uint32_t
  // though equally wide.
  return {pixels.begin(), pixels.end()};
}

// GetFocus sees only the calling thread's focus. The window itself counts as well as its
// descendants at any depth; focus elsewhere gives an empty Control.
Control FocusIn(Control window) {
  const HWND focus = GetFocus();
  return focus != nullptr && (focus == HandleOf(window) || IsChild(HandleOf(window), focus)) ? Control(focus)
                                                                                             : Control();
}

void Focus(Control control) {
  SetFocus(HandleOf(control));
  win32::LetEventsRun();
}

std::vector<std::string> TabOrderFrom(Control first) {
  return win32::TabOrderFrom(GetAncestor(HandleOf(first), GA_ROOT), HandleOf(first));
}

void Click(Control control) { win32::Click(HandleOf(control)); }
void ClickAndGoOn(Control control) { win32::ClickAndGoOn(HandleOf(control)); }

void PressKey(Control control, Key key) {
  const VirtualKey pressed = VirtualKeyOf(key);
  SetActiveWindow(GetAncestor(HandleOf(control), GA_ROOT));
  win32::PressKey(HandleOf(control), pressed.key, pressed.extended);
}

// Posted, so this returns before the window has handled it; the caller must let events run before
// looking at the outcome.
void AskToClose(Control window) { PostMessageW(HandleOf(window), WM_SYSCOMMAND, SC_CLOSE, 0); }

void LetEventsRun() { win32::LetEventsRun(); }
void LetWorkAsideEnd() {
  win32::WaitUntil([] { return !ui::Busy(); });
}
bool WaitUntil(const std::function<bool()>& done) { return win32::WaitUntil(done); }

bool TimersRun() {
  // The timer's callback is a plain function pointer and cannot capture, so the flag is static and
  // must be cleared on each call.
  static bool ran;
  ran = false;
  // Without a window the system picks the timer's id and passes it to the callback, which kills
  // the timer at its first tick. The callback runs only when WM_TIMER is dispatched, so it also
  // shows that messages are being handled.
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    ran = true;
  });
  return win32::WaitUntil([] { return ran; });
}

// System cursors are shared: loading one again gives the same handle, so comparing handles is
// enough.
bool ShowsTheWaitCursor() { return GetCursor() == LoadCursorW(nullptr, IDC_WAIT); }

int RunUntilProgramEnds(const std::function<void()>& act) { return win32::RunUntilProgramEnds(act); }

void WhenModalOpens(std::function<void(const Box& box)> answer) {
  win32::WhenModalOpens([answer = std::move(answer)](HWND box) {
    // System icons are shared too, so an error box holds the very handle that LoadIconW returns. A
    // box without this control answers 0, which the null check below turns into "no error icon".
    const auto icon = reinterpret_cast<HICON>(SendDlgItemMessageW(box, 0x0440, STM_GETICON, 0, 0));
    answer({Control(box), win32::TextOf(box), win32::TextOf(GetDlgItem(box, 0xFFFF)), Control(GetWindow(box, GW_OWNER)),
            icon != nullptr && icon == LoadIconW(nullptr, IDI_ERROR)});
  });
}

void StopWaitingForModal() { win32::StopWaitingForModal(); }

// A message box is closed with OK, but in the file dialog OK would accept a file, so Cancel is
// used there. The command is posted so that the caller goes on before the box closes.
void Dismiss(const Box& box) {
  const HWND hwnd = HandleOf(box.window);
  PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IsFileDialog(hwnd) ? IDCANCEL : IDOK, BN_CLICKED), 0);
}

FileTypes FileTypesOf(const Box& dialog) {
  const HWND combo = GetDlgItem(HandleOf(dialog.window), cmb1);
  FileTypes found{{}, static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0))};
  for (LRESULT i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
    // The length reported leaves out the closing null that CB_GETLBTEXT writes, hence one more: a
    // text of 4 characters needs 5.
    std::wstring text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    // Passing c_str() ends the text at that null; the string itself would carry it along.
    found.offered.push_back(os::Narrow(text.c_str()));
  }
  return found;
}

std::string OfferedFileOf(const Box& dialog) { return win32::TextOf(NameField(HandleOf(dialog.window))); }

void Choose(const Box& dialog, const std::filesystem::path& file) {
  // Set at once, while the OK below is only posted, so the name is in the field when the dialog
  // reads it.
  SetWindowTextW(NameField(HandleOf(dialog.window)), file.c_str());
  PostMessageW(HandleOf(dialog.window), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Opened without sharing, as another program would, so that the upgrade
// waits for it.
struct HeldFile::Holder {
  explicit Holder(HANDLE held) : file(held) {}
  HANDLE file;
};

HeldFile::HeldFile(const std::filesystem::path& file)
    : holder_(std::make_unique<Holder>(
          CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {
  // A failed expectation does not leave the constructor, so the object may live on with
  // INVALID_HANDLE_VALUE, which the destructor must not close.
  EXPECT_NE(holder_->file, INVALID_HANDLE_VALUE) << "the file could not be held";
}

HeldFile::~HeldFile() {
  if (holder_->file != INVALID_HANDLE_VALUE) CloseHandle(holder_->file);
}

// An empty value removes the variable instead of setting it to nothing.
void SetEnvironment(const std::string& name, const std::string& value) { _putenv_s(name.c_str(), value.c_str()); }

}  // namespace zarnik::test::probe
