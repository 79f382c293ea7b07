/*
 * Decodes UTF-8 one character at a time, and checks a whole text by walking it with that decoder.
 * A length of 0 marks malformed input, so the walk has to stop there: it could not advance.
 */
#include "engine/os/utf8.h"

namespace zarnik::os {

// `at` must lie inside the text: the lead byte is read before any check against the size.
Utf8Character DecodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {0, 0};
  }
  // The size is tested first, so that the second byte is not read past the end.
  if (at + length > text.size() || byte(1) < low || byte(1) > high) return {0, 0};
  // The mask keeps the lead's payload: for E2 82 AC, 0x7F >> 3 is 0x0F, which leaves 2, and the
  // loop makes 0x82, then 0x20AC.
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  return {code_point, length};
}

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = DecodeUtf8(text, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace zarnik::os
