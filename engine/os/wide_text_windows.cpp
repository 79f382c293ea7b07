/*
 * Converts between UTF-8 and UTF-16 with the Windows calls, each made twice: once to learn the
 * size, once to fill a string of that size. Widen and Narrow pass no error flag, so malformed
 * input is replaced rather than reported. NameText goes round that for unpaired surrogates, which
 * file names may hold, so that two such names do not become the same text.
 */
#include "engine/os/wide_text_windows.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace zarnik::os {
namespace {

int LengthOf(std::size_t size) {
  if (size > INT_MAX) throw std::length_error("text too long for the Windows calls");
  return static_cast<int>(size);
}

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::wstring Widen(std::string_view utf8) {
  // The Windows call treats a length of 0 as an error, so empty text never reaches it.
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

std::string NameText(std::wstring_view wide) {
  std::string text;
  std::size_t run = 0;
  for (std::size_t at = 0; at < wide.size(); ++at) {
    // A proper pair stays in the current run, for Narrow to turn into one four-byte character.
    if (IsHighSurrogate(wide[at]) && at + 1 < wide.size() && IsLowSurrogate(wide[at + 1])) {
      ++at;
      continue;
    }
    if (!IsHighSurrogate(wide[at]) && !IsLowSurrogate(wide[at])) continue;
    const auto unit = static_cast<unsigned>(wide[at]);
    text += Narrow(wide.substr(run, at - run));
    // The three-byte pattern applied to a lone surrogate: 0xD800 becomes ED A0 80, which
    // DecodeUtf8 refuses.
    text += {static_cast<char>(0xE0 | unit >> 12), static_cast<char>(0x80 | (unit >> 6 & 0x3F)),
             static_cast<char>(0x80 | (unit & 0x3F))};
    run = at + 1;
  }
  return text + Narrow(wide.substr(run));
}

}  // namespace zarnik::os
