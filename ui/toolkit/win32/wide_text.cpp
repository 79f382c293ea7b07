/*
 * Converts between UTF-8 and UTF-16 in two calls: the first only measures, the second fills a
 * string of that size. For "é" Widen passes 2 bytes and gets 1 unit.
 */
#include "ui/toolkit/win32/wide_text.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace zarnik::ui::detail {
namespace {

// The Win32 calls take an int, where a wrapped negative length would be wrong and -1 means
// null-terminated.
int LengthOf(std::size_t size) {
  if (size > INT_MAX) throw std::length_error("text too long for the window system");
  return static_cast<int>(size);
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
  // The call treats a length of 0 as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  const int length = LengthOf(utf8.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), wide);
  return text;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int length = LengthOf(utf16.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, text.data(), bytes, nullptr, nullptr);
  return text;
}

}  // namespace zarnik::ui::detail
