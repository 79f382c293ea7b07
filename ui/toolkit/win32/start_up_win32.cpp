#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>
#include <system_error>

#include "backend.h"
#include "engine/os/wide_text_windows.h"
#include "engine/os/windows_command_line.h"
#include "ui/toolkit/start_up.h"

namespace zarnik::ui {

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count), LocalFree);
  if (wide == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "reading the command line");
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(os::NameText(wide.get()[i]));
  return arguments;
}

// A program with windows has no console to write to, so it answers as
// such programs do on Windows.
void ShowStartUpText(std::string_view title, std::string_view text, StartUpTextKind kind) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  MessageBoxW(nullptr, os::Widen(text).c_str(), os::Widen(title).c_str(),
              MB_OK | (kind == StartUpTextKind::kInformation ? MB_ICONINFORMATION : MB_ICONERROR));
}

void StartWithMap(std::string_view map_path, int place) {
  using os::windows_command_line::QuotedArgument;
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  // "--" keeps a name that begins with '-' a name.
  std::wstring command_line = QuotedArgument(self) + L" -- " + QuotedArgument(os::Widen(map_path));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // The program started inherits its place with the environment.
  const std::wstring place_variable = os::Widen(detail::kWindowPlaceVariable);
  SetEnvironmentVariableW(place_variable.c_str(), std::to_wstring(place).c_str());
  const BOOL made = CreateProcessW(self.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &started);
  SetEnvironmentVariableW(place_variable.c_str(), nullptr);
  if (!made) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "cannot start zarnik.exe for another map");
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
}

}  // namespace zarnik::ui
