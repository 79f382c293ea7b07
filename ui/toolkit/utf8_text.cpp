#include "ui/toolkit/utf8_text.h"

namespace zarnik::ui {
namespace {

struct Character {
  char32_t code;
  std::size_t length;  // in bytes; 0 when the bytes at this place are no UTF-8
};

Character CharacterAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return {0, 0};
  }
  if (at + length > text.size()) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0u) != 0x80u) return {0, 0};
    code = (code << 6) | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and values past Unicode's end are not UTF-8.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {code, length};
}

void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xFu];
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterAt(text, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string PrintableText(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Character c = CharacterAt(text, at);
    if (c.length == 0) {
      AppendEscaped(printable, static_cast<unsigned char>(text[at]));
      ++at;
      continue;
    }
    switch (c.code) {
      case '\\': printable += "\\\\"; break;
      case '\n': printable += "\\n"; break;
      case '\t': printable += "\\t"; break;
      case '\r': printable += "\\r"; break;
      default:
        // C0 and C1 controls and DEL steer a terminal.
        if (c.code < 0x20 || (c.code >= 0x7F && c.code <= 0x9F)) {
          for (std::size_t k = 0; k < c.length; ++k) AppendEscaped(printable, static_cast<unsigned char>(text[at + k]));
        } else {
          printable.append(text.substr(at, c.length));
        }
    }
    at += c.length;
  }
  return printable;
}

}  // namespace zarnik::ui
