#include <windows.h>

#include <shellapi.h>

#include "backend.h"
#include "engine/os/wide_text_windows.h"
#include "engine/os/windows_error.h"

namespace zarnik::ui::detail {
namespace {

// The system's error for one of the shell's codes, where they differ.
DWORD SystemErrorOf(INT_PTR shell_code) {
  switch (shell_code) {
    case 0: return ERROR_NOT_ENOUGH_MEMORY;
    case SE_ERR_SHARE: return ERROR_SHARING_VIOLATION;
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC: return ERROR_NO_ASSOCIATION;
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY: return ERROR_DDE_FAIL;
    case SE_ERR_DLLNOTFOUND: return ERROR_DLL_NOT_FOUND;
    default: return static_cast<DWORD>(shell_code);  // the file and path codes are the system's own
  }
}

}  // namespace

// The shell hands the address to the browser and returns without waiting.
void StartBrowser(NativeHandle owner, std::string_view url, int show_command,
                  std::function<void(std::string_view reason)> failed) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(reinterpret_cast<HWND>(owner), L"open", os::Widen(url).c_str(), nullptr, nullptr, show_command));
  // Above 32 is success. Below it is one of the shell's old codes; the
  // system's own error, which the shell sets too, says more.
  if (result > 32) return;
  const DWORD error = GetLastError();
  failed(os::WindowsError(error != ERROR_SUCCESS ? error : SystemErrorOf(result)).message());
}

}  // namespace zarnik::ui::detail
