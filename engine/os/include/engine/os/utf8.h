#pragma once

// Reading UTF-8 text one character at a time, for the programs' messages
// and names: the one decoder that every place showing text shares.

#include <cstddef>
#include <string_view>

namespace zarnik::os {

struct Utf8Character {
  char32_t code_point;
  std::size_t length;  // in bytes; 0 when the bytes at this place are not well-formed UTF-8
};

// The character that starts at `at` (which must be inside `text`). Overlong
// forms, surrogates and values past U+10FFFF are not well-formed.
Utf8Character DecodeUtf8(std::string_view text, std::size_t at);

bool IsUtf8(std::string_view text);

}  // namespace zarnik::os
