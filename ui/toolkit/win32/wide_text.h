#pragma once

// Texts cross the toolkit layer as UTF-8 and reach the Win32 calls as UTF-16.

#include <string>
#include <string_view>

namespace zarnik::ui::detail {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring Widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view utf16);

}  // namespace zarnik::ui::detail
