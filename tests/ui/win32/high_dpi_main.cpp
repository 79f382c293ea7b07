// Runs the tests at the display's dots per inch that --dpi=N names (144
// unless it is given): in a child process started with the display's
// LogPixels setting at N, which is put back afterwards.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "build_info.h"
#include "ui/toolkit/program.h"

namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";
constexpr wchar_t kChildMark[] = L"ZARNIK_TEST_AT_DPI";

// Empty when the value is missing or is not a DWORD, so that a setting that was never there can be
// told from one that holds a number.
std::optional<DWORD> LogPixels() {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

// An empty value deletes the setting instead of writing one, which brings back a registry that had
// none. If the key cannot be opened, nothing changes and the caller is not told.
void SetLogPixels(std::optional<DWORD> value) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  if (value) {
    RegSetValueExW(key, kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value), sizeof *value);
  } else {
    RegDeleteValueW(key, kLogPixels);
  }
  RegCloseKey(key);
}

// The DPI that the command line asks for.
DWORD DpiAskedFor(int argc, char** argv) {
  constexpr std::string_view kOption = "--dpi=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with(kOption))
      return static_cast<DWORD>(std::stoul(std::string(argument.substr(kOption.size()))));
  }
  return 144;
}

// The setting and the mark must both be in place before CreateProcessW, because the child inherits
// this environment and finds its mark there.
int RunChildAt(DWORD dpi) {
  const std::optional<DWORD> before = LogPixels();
  SetLogPixels(dpi);
  SetEnvironmentVariableW(kChildMark, L"1");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // Stays 1, a failure, if the child cannot be started.
  DWORD status = 1;
  if (CreateProcessW(nullptr, GetCommandLineW(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  SetLogPixels(before);
  return static_cast<int>(status);
}

}  // namespace

// Runs twice: the unmarked parent only starts the child and passes on its exit code, while the
// marked child runs the tests. With no buffer, GetEnvironmentVariableW returns the size needed, 2
// for "1", and 0 when the mark is not set.
int main(int argc, char** argv) {
  if (GetEnvironmentVariableW(kChildMark, nullptr, 0) == 0) return RunChildAt(DpiAskedFor(argc, argv));
  testing::InitGoogleTest(&argc, argv);
  zarnik::ui::Toolkit toolkit(argc, argv, {zarnik::kProductName, zarnik::kProductVersion});
  return RUN_ALL_TESTS();
}
