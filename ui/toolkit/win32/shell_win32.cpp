#include <windows.h>

#include <shellapi.h>

#include "engine/wide_text_windows.h"
#include "ui/toolkit/shell.h"

namespace zarnik::ui {

// The shell hands the address to the browser and returns without waiting;
// its result is not looked at.
void OpenWebPage(NativeHandle owner, std::string_view url, int show_command) {
  ShellExecuteW(reinterpret_cast<HWND>(owner), L"open", Widen(url).c_str(), nullptr, nullptr, show_command);
}

}  // namespace zarnik::ui
