#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "backend.h"
#include "engine/os/wide_text_windows.h"
#include "ui/toolkit/program.h"
#include "ui/toolkit/wait_cursor.h"
#include "win32/native.h"

namespace zarnik::ui {
namespace detail {
namespace {

constexpr wchar_t kWindowClass[] = L"ZarnikWindow";
constexpr wchar_t kOwnerClass[] = L"ZarnikOwner";
constexpr wchar_t kNameProperty[] = L"ZarnikName";
constexpr UINT kRunDeferred = WM_APP;

struct Program {
  std::string name;
  HWND hidden_owner = nullptr;
  // Work aside hands its result back from a thread of its own.
  std::mutex deferred_lock;
  std::deque<std::function<void()>> deferred;
  bool ending = false;
  int waits = 0;  // the wait cursors that live
};

Program g_program;

// Call it straight after the failed call, before another Win32 call can replace the last error.
[[noreturn]] void ThrowLastError(const char* what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

LRESULT CALLBACK OwnerProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kRunDeferred) return DefWindowProcW(hwnd, message, wparam, lparam);
  for (;;) {
    std::function<void()> work;
    {
      const std::lock_guard lock(g_program.deferred_lock);
      if (g_program.deferred.empty()) return 0;
      work = std::move(g_program.deferred.front());
      g_program.deferred.pop_front();
    }
    if (!g_program.ending) RunHandler(work);
  }
}

// A class that already exists is accepted, so a second Toolkit in the same process can start. No
// background brush is set: WindowProcedure paints the background on WM_ERASEBKGND.
void RegisterClasses() {
  WNDCLASSEXW window{};
  window.cbSize = sizeof window;
  window.lpfnWndProc = WindowProcedure;
  window.hInstance = Instance();
  window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window.lpszClassName = kWindowClass;
  if (RegisterClassExW(&window) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) ThrowLastError("window class");

  WNDCLASSEXW owner{};
  owner.cbSize = sizeof owner;
  owner.lpfnWndProc = OwnerProcedure;
  owner.hInstance = Instance();
  owner.lpszClassName = kOwnerClass;
  if (RegisterClassExW(&owner) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) ThrowLastError("owner class");
}

BOOL CALLBACK HideProgramWindow(HWND hwnd, LPARAM) {
  if (IsProgramWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
  // TRUE keeps the enumeration going to the next window.
  return TRUE;
}

}  // namespace

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }
const wchar_t* WindowClassName() { return kWindowClass; }
bool ProgramEnding() { return g_program.ending; }
bool WaitCursorShown() { return g_program.waits > 0; }

HWND HiddenOwner() {
  if (g_program.hidden_owner == nullptr) {
    g_program.hidden_owner =
        CreateWindowExW(0, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, Instance(), nullptr);
    if (g_program.hidden_owner == nullptr) ThrowLastError("owner window");
  }
  return g_program.hidden_owner;
}

// A class name too long for the buffer is cut to 31 characters, which cannot equal the 12 of
// kWindowClass.
bool IsProgramWindow(HWND window) {
  wchar_t name[32];
  return GetClassNameW(window, name, 32) > 0 && std::wstring_view(name) == kWindowClass;
}

void SetObjectName(HWND hwnd, std::string_view name) {
  const ATOM atom = AddAtomW(os::Widen(name).c_str());
  SetPropW(hwnd, kNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
}

void ClearObjectName(HWND hwnd) {
  if (const HANDLE atom = RemovePropW(hwnd, kNameProperty))
    DeleteAtom(static_cast<ATOM>(reinterpret_cast<UINT_PTR>(atom)));
}

void Defer(std::function<void()> work) {
  {
    const std::lock_guard lock(g_program.deferred_lock);
    g_program.deferred.push_back(std::move(work));
  }
  PostMessageW(HiddenOwner(), kRunDeferred, 0, 0);
}

// A thread message has no window, so root and window stay null and it goes straight to
// DispatchMessageW. An Enter or F1 that the owner does not use falls through to the dialog keys.
void Dispatch(MSG& message) {
  const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  NativeWindow* window = root != nullptr ? ProgramWindowOf(root) : nullptr;
  // Enter presses the focused button, which a window that is not a dialog
  // box does not do by itself.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && window != nullptr &&
      Events::EnterPressed(window->owner)) {
    return;
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_F1 && window != nullptr &&
      Events::HelpPressed(window->owner)) {
    return;
  }
  // Tab, Enter and Escape work as in a dialog box.
  if (window != nullptr && IsDialogMessageW(root, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int RunEventLoop() {
  g_program.ending = false;
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // WM_QUIT ends the loop; its wParam is the exit status given to PostQuitMessage.
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) ThrowLastError("event loop");
    Dispatch(message);
  }
}

// The flag comes first, so handlers reached by the messages that hiding sends already see the
// program ending.
void QuitEventLoop(int exit_status) {
  g_program.ending = true;
  EnumThreadWindows(GetCurrentThreadId(), HideProgramWindow, 0);
  PostQuitMessage(exit_status);
}

std::string ProgramName() { return g_program.name; }

}  // namespace detail

struct Toolkit::State {
  ULONG_PTR gdiplus = 0;
  bool com = false;
  ~State();
};

Toolkit::Toolkit(int&, char**, const ProgramInfo& info) : state_(std::make_unique<State>()) {
  detail::g_program.name = info.name;
  // The open-file dialog and the shell stand on COM.
  state_->com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  state_->gdiplus = detail::StartPictureDecoder();
  detail::RegisterClasses();
  // Made now, on the windows' thread: work aside posts to it from another.
  detail::HiddenOwner();
}

Toolkit::~Toolkit() = default;

// Runs also when the Toolkit constructor throws after making state_. COM is ended last, and only
// if it was started here.
Toolkit::State::~State() {
  if (detail::g_program.hidden_owner != nullptr) DestroyWindow(detail::g_program.hidden_owner);
  detail::g_program.hidden_owner = nullptr;
  detail::StopPictureDecoder(gdiplus);
  if (com) CoUninitialize();
}

// Shown at once, and again at each WM_SETCURSOR for as long as one lives,
// since the event loop goes on while work runs aside.
WaitCursor::WaitCursor() : previous_(reinterpret_cast<std::uintptr_t>(SetCursor(LoadCursorW(nullptr, IDC_WAIT)))) {
  ++detail::g_program.waits;
}

WaitCursor::~WaitCursor() {
  --detail::g_program.waits;
  SetCursor(reinterpret_cast<HCURSOR>(previous_));
}

namespace {

void ShowMessageBox(std::string_view title, std::string_view text, UINT icon) {
  const HWND active = GetActiveWindow();
  MessageBoxW(active != nullptr && detail::IsProgramWindow(active) ? active : nullptr, os::Widen(text).c_str(),
              os::Widen(title).c_str(), MB_OK | icon);
}

}  // namespace

void ShowErrorBox(std::string_view title, std::string_view text) { ShowMessageBox(title, text, MB_ICONERROR); }

void ShowNoticeBox(std::string_view title, std::string_view text) { ShowMessageBox(title, text, MB_ICONINFORMATION); }

}  // namespace zarnik::ui
