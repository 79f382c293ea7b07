#pragma once

// The names that say what a file or an archive entry is taken for: a map
// ends in ".bsp", an archive of maps in ".pk3", any case.

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace zarnik::upgrade {

inline constexpr std::string_view kMapExtension = ".bsp";
inline constexpr std::string_view kMapArchiveExtension = ".pk3";

// Whether `name` ends in `extension` (lower-case ASCII) in any case: an
// entry name's bytes, or a file name in the system's own characters (UTF-16
// on Windows), which any name has.
template <typename Char>
bool EndsInExtension(std::basic_string_view<Char> name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  return std::equal(extension.begin(), extension.end(), name.end() - extension.size(), [](char wanted, Char found) {
    const auto code = static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(found));
    return code < 0x80 && static_cast<unsigned long>(wanted) == (code >= 'A' && code <= 'Z' ? code + 32 : code);
  });
}

}  // namespace zarnik::upgrade
