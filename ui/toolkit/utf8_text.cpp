#include "ui/toolkit/utf8_text.h"

#include "engine/os/utf8.h"

namespace zarnik::ui {
namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xFu];
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const os::Utf8Character c = os::DecodeUtf8(text, at);
    if (c.length == 0) {
      AppendEscaped(printable, static_cast<unsigned char>(text[at]));
      ++at;
      continue;
    }
    switch (c.code_point) {
      case '\\': printable += "\\\\"; break;
      case '\n': printable += "\\n"; break;
      case '\t': printable += "\\t"; break;
      case '\r': printable += "\\r"; break;
      default:
        // C0 and C1 controls and DEL steer a terminal.
        if (c.code_point < 0x20 || (c.code_point >= 0x7F && c.code_point <= 0x9F)) {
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
