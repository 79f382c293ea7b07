#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <system_error>

#include "engine/wide_text_windows.h"
#include "ui/toolkit/start_up.h"

namespace zarnik::ui {

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count), LocalFree);
  if (wide == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "reading the command line");
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(NameText(wide.get()[i]));
  return arguments;
}

// A program with windows has no console to write to, so it answers as
// such programs do on Windows.
void ShowStartUpText(std::string_view title, std::string_view text, StartUpTextKind kind) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  MessageBoxW(nullptr, Widen(text).c_str(), Widen(title).c_str(),
              MB_OK | (kind == StartUpTextKind::kInformation ? MB_ICONINFORMATION : MB_ICONERROR));
}

}  // namespace zarnik::ui
