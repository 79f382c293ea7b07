#pragma once

// Texts travel through the programs as UTF-8 and reach the Win32 calls as
// UTF-16; these are the conversions between the two.

#include <string>
#include <string_view>

namespace zarnik::os {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring Widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view utf16);
// A file's name as UTF-8, except for half of a surrogate pair standing
// alone, which a Windows name may hold and UTF-8 cannot: it becomes the
// three bytes its value would take (as in WTF-8). No UTF-8 check passes
// them, so such a name is refused and shown byte for byte, where U+FFFD in
// its place would name another file.
std::string NameText(std::wstring_view wide);

}  // namespace zarnik::os
