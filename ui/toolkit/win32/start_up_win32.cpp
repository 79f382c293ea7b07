#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <system_error>

#include "ui/toolkit/start_up.h"
#include "ui/toolkit/win32/wide_text.h"

namespace zarnik::ui {
namespace {

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// An argument as UTF-8, except for half of a surrogate pair standing alone,
// which a Windows name may hold and UTF-8 cannot: it becomes the three
// bytes its value would take (as in WTF-8). No UTF-8 check passes them, so
// such a name is refused and shown byte for byte, where U+FFFD in its
// place would name another file.
std::string ArgumentText(std::wstring_view wide) {
  std::string text;
  std::size_t run = 0;
  for (std::size_t at = 0; at < wide.size(); ++at) {
    if (IsHighSurrogate(wide[at]) && at + 1 < wide.size() && IsLowSurrogate(wide[at + 1])) {
      ++at;
      continue;
    }
    if (!IsHighSurrogate(wide[at]) && !IsLowSurrogate(wide[at])) continue;
    const auto unit = static_cast<unsigned>(wide[at]);
    text += detail::Narrow(wide.substr(run, at - run));
    text += {static_cast<char>(0xE0 | unit >> 12), static_cast<char>(0x80 | (unit >> 6 & 0x3F)),
             static_cast<char>(0x80 | (unit & 0x3F))};
    run = at + 1;
  }
  return text + detail::Narrow(wide.substr(run));
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count), LocalFree);
  if (wide == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "reading the command line");
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(ArgumentText(wide.get()[i]));
  return arguments;
}

// A program with windows has no console to write to, so it answers as
// such programs do on Windows.
void ShowStartUpText(std::string_view title, std::string_view text, StartUpTextKind kind) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  MessageBoxW(nullptr, detail::Widen(text).c_str(), detail::Widen(title).c_str(),
              MB_OK | (kind == StartUpTextKind::kInformation ? MB_ICONINFORMATION : MB_ICONERROR));
}

}  // namespace zarnik::ui
