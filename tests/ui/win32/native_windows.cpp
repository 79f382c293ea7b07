/*
 * Finds the calling thread's windows by the names attached to them, reads their text, fonts,
 * colours and pixels, and works them with messages as a user would. A test gets a handle from
 * TopLevel or Control and hands it to the other helpers. The input helpers run the message queue
 * before they return, so what they posted has been handled by then. A modal box runs its own
 * message loop inside the click that opens it, so WhenModalOpens has to be called before that
 * click; its timer then fires within the box's loop. One waiting answer and its timer are shared
 * state.
 */
#include "native_windows.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cwchar>

#include "backend.h"
#include "engine/os/wide_text_windows.h"
#include "ui/toolkit/work_aside.h"
#include "win32/native.h"

namespace zarnik::test::win32 {
namespace {

// The visitor's address travels through the LPARAM, which is sound because EnumThreadWindows
// returns only after the last callback. The walk does not stop early, so a visitor that wants the
// first match has to check whether it already has one.
template <typename Visit>
void ForEachThreadWindow(Visit visit) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM visitor) {
        (*reinterpret_cast<Visit*>(visitor))(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&visit));
}

struct Found {
  std::string name;
  HWND hwnd = nullptr;
};

std::function<void(HWND)> g_modal_answer;
UINT_PTR g_modal_timer = 0;

// Runs every 20 milliseconds until a visible, enabled dialog turns up; until then it leaves the
// timer and the answer as they are.
void CALLBACK LookForModal(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = nullptr;
  ForEachThreadWindow([&box](HWND hwnd) {
    // A box that opens a box of its own is disabled while that one shows.
    if (box == nullptr && ClassOf(hwnd) == "#32770" && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) box = hwnd;
  });
  if (box == nullptr) return;
  KillTimer(nullptr, timer);
  g_modal_timer = 0;
  // The timer is stopped and the answer moved out before the call, since the answer may itself
  // call WhenModalOpens for a further box, and clearing the state afterwards would wipe out that
  // new wait.
  const auto answer = std::move(g_modal_answer);
  answer(box);
}

}  // namespace

// The window property holds an atom, and the name is that atom's text. A window without the
// property gives "", so a search for "" would match unnamed windows.
std::string NameOf(HWND hwnd) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(hwnd, L"ZarnikName")));
  if (atom == 0) return "";
  std::array<wchar_t, 256> name{};
  return os::Narrow({name.data(), GetAtomNameW(atom, name.data(), static_cast<int>(name.size()))});
}

HWND TopLevel(const std::string& name) {
  HWND found = nullptr;
  ForEachThreadWindow([&](HWND hwnd) {
    if (found == nullptr && NameOf(hwnd) == name) found = hwnd;
  });
  return found;
}

int CountTopLevels(const std::string& name) {
  int count = 0;
  ForEachThreadWindow([&](HWND hwnd) { count += NameOf(hwnd) == name ? 1 : 0; });
  return count;
}

HWND Control(const std::string& window, const std::string& name) {
  const HWND top = TopLevel(window);
  // EnumChildWindows would walk the desktop's windows if it were given null.
  if (top == nullptr) return nullptr;
  Found search{name};
  EnumChildWindows(
      top,
      [](HWND hwnd, LPARAM found) {
        auto& wanted = *reinterpret_cast<Found*>(found);
        if (NameOf(hwnd) != wanted.name) return TRUE;
        wanted.hwnd = hwnd;
        // FALSE ends the walk at the first match, which may be nested at any depth below the
        // window.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.hwnd;
}

// Sent rather than fetched with GetWindowText, which does not ask a window
// of another process for its text.
std::string TextOf(HWND hwnd) {
  const auto length = static_cast<std::size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  // WM_GETTEXT needs room for the terminating null but does not count it in its result: "OK" takes
  // a buffer of 3 and returns 2, so the resize drops the null.
  text.resize(
      static_cast<std::size_t>(SendMessageW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()))));
  return os::Narrow(text);
}

std::string ClassOf(HWND hwnd) {
  std::array<wchar_t, 64> name{};
  return os::Narrow({name.data(), static_cast<std::size_t>(GetClassNameW(hwnd, name.data(), 64))});
}

// True only if all the bits given are set, so several styles can be asked for at once; a style
// whose value is 0 matches every window.
bool HasStyle(HWND hwnd, LONG_PTR style) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & style) == style; }
bool HasExStyle(HWND hwnd, LONG_PTR style) { return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & style) == style; }

Place PlaceOf(HWND control) {
  RECT place;
  GetWindowRect(control, &place);
  // Converts the rectangle's two corners from screen coordinates to the parent's client area. The
  // size still includes the control's border, unlike that of ClientSizeOf.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

SIZE ClientSizeOf(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

std::ostream& operator<<(std::ostream& out, const Place& place) {
  return out << '(' << place.left << ", " << place.top << ", " << place.width << " x " << place.height << ')';
}

// Asks the parent for the colours, as a static control does before it paints, and reads what the
// parent set on a scratch DC. The brush remains the parent's and is not deleted here.
Paint PaintOf(HWND control) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
      GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  LOGBRUSH fill{};
  GetObjectW(brush, sizeof fill, &fill);
  const Paint paint{GetTextColor(dc), GetBkColor(dc), fill.lbColor};
  DeleteDC(dc);
  return paint;
}

COLORREF BackgroundOf(HWND window) {
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  // A new memory DC holds a single monochrome pixel, so a bitmap in the screen's format is needed
  // for the colour to come through.
  const HBITMAP canvas = CreateCompatibleBitmap(screen, 4, 4);
  const HGDIOBJ before = SelectObject(dc, canvas);
  SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const COLORREF colour = GetPixel(dc, 1, 1);
  SelectObject(dc, before);
  DeleteObject(canvas);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return colour;
}

// A control that reports no font leaves the structure all zeros.
LOGFONTW FontOf(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

std::string FaceOf(const LOGFONTW& font) { return os::Narrow(font.lfFaceName); }

namespace {

RECT Measure(HWND control, const std::string& text, UINT format) {
  return ui::detail::MeasureText(control, os::Widen(text), format);
}

}  // namespace

Wrapped WrapIn(HWND control, const std::string& text) {
  const RECT one_line = Measure(control, "X", DT_SINGLELINE);
  const RECT wrapped = Measure(control, text, DT_WORDBREAK);
  const int line = one_line.bottom - one_line.top;
  return {wrapped.bottom - wrapped.top, (wrapped.bottom - wrapped.top + line - 1) / line};
}

int TextWidthIn(HWND control, const std::string& text) {
  const RECT needed = Measure(control, text, DT_SINGLELINE);
  return needed.right - needed.left;
}

std::string ToolTipOf(HWND control) {
  struct Search {
    HWND owner;
    HWND tips = nullptr;
  } search{GetAncestor(control, GA_ROOT)};
  ForEachThreadWindow([&search](HWND hwnd) {
    if (search.tips == nullptr && ClassOf(hwnd) == "tooltips_class32" && GetWindow(hwnd, GW_OWNER) == search.owner)
      search.tips = hwnd;
  });
  if (search.tips == nullptr) return "";
  std::wstring text(4096, L'\0');
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = search.owner;
  // The tooltip window knows its tools by owner window and id together, and here the id is the
  // control's own handle.
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text.data();
  SendMessageW(search.tips, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
  text.resize(std::wcslen(text.c_str()));
  return os::Narrow(text);
}

std::vector<DWORD> PixelsOf(HWND control) {
  // RDW_UPDATENOW makes the control paint before this returns, so the copy below does not pick up
  // an outdated picture.
  RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  RECT client;
  GetClientRect(control, &client);
  const HDC screen = GetDC(control);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  const HGDIOBJ before = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a DC.
  SelectObject(memory, before);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = client.right;
  // A negative height asks for rows from the top down, so the pixel at (x, y) is at index y *
  // width + x.
  format.bmiHeader.biHeight = -client.bottom;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<std::size_t>(client.right * client.bottom));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(client.bottom), pixels.data(), &format, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(control, screen);
  return pixels;
}

// Also waits, for ten seconds at most, until the work that the click started is over; ClickAndGoOn
// is for tests that look at the window meanwhile.
void Click(HWND control) {
  ClickAndGoOn(control);
  WaitUntil([] { return !ui::Busy(); });
}

void ClickAndGoOn(HWND control) {
  if (ClassOf(control) == "Button") {
    SendMessageW(control, BM_CLICK, 0, 0);
  } else {
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  }
  LetEventsRun();
}

void PressKey(HWND target, WPARAM key, bool extended) {
  const LPARAM flags = extended ? 1 << 24 : 0;
  PostMessageW(target, WM_KEYDOWN, key, 1 | flags);
  // Bits 30 and 31 mark a key that was down and is now released, bit 24 an extended key, and the
  // low 1 is the repeat count. Both messages are posted so that they go through the message loop,
  // where keys can be handled before the window sees them.
  PostMessageW(target, WM_KEYUP, key, 1 | flags | (1U << 30) | (1U << 31));
  LetEventsRun();
}

std::vector<std::string> TabOrderFrom(HWND window, HWND first) {
  std::vector<std::string> order;
  HWND control = first;
  do {
    order.push_back(NameOf(control));
    control = GetNextDlgTabItem(window, control, FALSE);
  } while (control != nullptr && control != first && order.size() < 20);
  return order;
}

void LetEventsRun() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Left for the event loop that is to end.
      PostQuitMessage(static_cast<int>(message.wParam));
      // Reading on would fetch the reposted WM_QUIT again and never end.
      return;
    }
    ui::detail::Dispatch(message);
  }
}

// Returns the loop's exit status, or -1 if the program has not ended within five seconds. The
// timer is stopped afterwards so that it cannot end a later loop.
int RunUntilProgramEnds(std::function<void()> act) {
  const UINT_PTR timeout = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(-1); });
  ui::detail::Defer(std::move(act));
  const int status = ui::detail::RunEventLoop();
  KillTimer(nullptr, timeout);
  return status;
}

void WhenModalOpens(std::function<void(HWND box)> answer) {
  g_modal_answer = std::move(answer);
  g_modal_timer = SetTimer(nullptr, 0, 20, LookForModal);
}

// Does no harm when nothing is waiting. Dropping the answer also releases whatever it captured.
void StopWaitingForModal() {
  if (g_modal_timer != 0) KillTimer(nullptr, g_modal_timer);
  g_modal_timer = 0;
  g_modal_answer = nullptr;
}

bool WaitUntil(const std::function<bool()>& done) {
  const ULONGLONG deadline = GetTickCount64() + 10000;
  while (!done()) {
    if (GetTickCount64() > deadline) return false;
    LetEventsRun();
    // Sleeps until a message arrives, but for no more than 20 milliseconds, so a condition that
    // changes without any message is still noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

}  // namespace zarnik::test::win32
