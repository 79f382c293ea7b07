#include "quoted_path.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "engine/os/utf8.h"

namespace zarnik::cli {
namespace {

// One character of the name: its bytes and how it must be written.
enum class Kind { Plain, NeedsQuotes, SingleQuote, Escaped };

struct Character {
  std::size_t length;
  Kind kind;
};

// Characters that show as nothing or as a blank, or change the order in
// which the text around them is shown, so that a name could look like
// another: the C1 controls, the characters Unicode marks default-ignorable,
// invisible format characters and the spaces other than U+0020 (which would
// not paste back as a space anyway).
bool LooksLikeSomethingElse(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kHidden[] = {
      {0x0080, 0x00A0},    // C1 controls, no-break space
      {0x00AD, 0x00AD},    // soft hyphen
      {0x034F, 0x034F},    // combining grapheme joiner
      {0x061C, 0x061C},    // Arabic letter mark
      {0x115F, 0x1160},    // Hangul fillers
      {0x1680, 0x1680},    // Ogham space mark
      {0x17B4, 0x17B5},    // Khmer inherent vowels
      {0x180B, 0x180F},    // Mongolian variation selectors and vowel separator
      {0x2000, 0x200F},    // spaces, zero-width characters, direction marks
      {0x2028, 0x202F},    // line and paragraph separators, bidi embeddings and overrides, narrow no-break space
      {0x205F, 0x206F},    // medium mathematical space, word joiner, invisible operators, bidi isolates
      {0x2800, 0x2800},    // blank Braille pattern
      {0x3000, 0x3000},    // ideographic space
      {0x3164, 0x3164},    // Hangul filler
      {0xFE00, 0xFE0F},    // variation selectors
      {0xFEFF, 0xFEFF},    // zero-width no-break space
      {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
      {0xFFF0, 0xFFFB},    // unassigned, interlinear annotation marks
      {0x1BCA0, 0x1BCA3},  // shorthand format controls
      {0x1D173, 0x1D17A},  // musical symbol format controls
      {0xE0000, 0xE0FFF},  // tags, variation selectors supplement
  };
  return std::any_of(std::begin(kHidden), std::end(kHidden),
                     [c](const Range& range) { return c >= range.first && c <= range.last; });
}

Kind AsciiKind(char c, bool first) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7F) return Kind::Escaped;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return Kind::Plain;
  if (c == '\'') return Kind::SingleQuote;
  switch (c) {
    case '%':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '=':
    case '@':
    case '_': return Kind::Plain;
    case '#':
    case '~':  // special only at the start of a word
      return first ? Kind::NeedsQuotes : Kind::Plain;
    default: return Kind::NeedsQuotes;
  }
}

Character Classify(std::string_view text, std::size_t at) {
  if (static_cast<unsigned char>(text[at]) < 0x80) return {1, AsciiKind(text[at], at == 0)};
  const os::Utf8Character c = os::DecodeUtf8(text, at);
  if (c.length == 0) return {1, Kind::Escaped};
  return {c.length, LooksLikeSomethingElse(c.code_point) ? Kind::Escaped : Kind::Plain};
}

void AppendEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default:
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
  }
}

// How a character is written in the Windows forms.
enum class WindowsKind { Plain, NeedsQuotes, PowerShellOnly, Escaped };

struct WindowsCharacter {
  std::size_t length;
  WindowsKind kind;
  char32_t code_point;
};

WindowsKind WindowsAsciiKind(char c, bool first) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7F) return WindowsKind::Escaped;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return WindowsKind::Plain;
  switch (c) {
    case '+':
    case '-':
    case '.':
    case '/':
    case ':':
    case '\\':
    case '_':
    case '~': return WindowsKind::Plain;
    case '#':
    case '@':  // a comment or splatting at the start of a PowerShell word
      return first ? WindowsKind::NeedsQuotes : WindowsKind::Plain;
    case '"':
    case '$':
    case '%':
    case '`': return WindowsKind::PowerShellOnly;  // expanded by one shell or the other, even in quotes
    default: return WindowsKind::NeedsQuotes;      // space, & | < > ^ ( ) , ; = ' ! and the like
  }
}

// PowerShell takes the typographic quotes for its own: the single ones open
// and close a string where a word begins, the double ones even inside "...".
// The dashes begin a parameter's name as - does.
WindowsKind WindowsNonAsciiKind(char32_t c, bool first) {
  if (LooksLikeSomethingElse(c)) return WindowsKind::Escaped;
  if (c >= 0x201C && c <= 0x201E) return WindowsKind::PowerShellOnly;
  if ((c >= 0x2018 && c <= 0x201B) || (first && c >= 0x2013 && c <= 0x2015)) return WindowsKind::NeedsQuotes;
  return WindowsKind::Plain;
}

WindowsCharacter ClassifyForWindows(std::string_view text, std::size_t at) {
  const char c = text[at];
  if (static_cast<unsigned char>(c) < 0x80) {
    return {1, WindowsAsciiKind(c, at == 0), static_cast<char32_t>(c)};
  }
  const os::Utf8Character decoded = os::DecodeUtf8(text, at);
  if (decoded.length == 0) return {1, WindowsKind::Escaped, 0xFFFD};  // no Windows name holds such a byte
  return {decoded.length, WindowsNonAsciiKind(decoded.code_point, at == 0), decoded.code_point};
}

// One UTF-16 unit as PowerShell writes it inside "...": $([char]0x202E).
// Windows PowerShell 5.1, which Windows comes with, has no `u{...}.
void AppendPowerShellUnit(std::string& out, char32_t unit) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (char32_t rest = unit; rest != 0 || digits.size() < 2; rest >>= 4) digits.insert(0, 1, kHex[rest & 0xF]);
  out += "$([char]0x" + digits + ")";
}

void AppendPowerShellEscape(std::string& out, char32_t c) {
  if (c < 0x10000) return AppendPowerShellUnit(out, c);
  AppendPowerShellUnit(out, 0xD800 + ((c - 0x10000) >> 10));
  AppendPowerShellUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
}

}  // namespace

std::string WindowsQuoted(std::string_view utf8, Quoting quoting) {
  bool plain = quoting == Quoting::WhenNeeded && !utf8.empty();
  bool both_shells = true;
  for (std::size_t at = 0; at < utf8.size();) {
    const WindowsCharacter c = ClassifyForWindows(utf8, at);
    plain = plain && c.kind == WindowsKind::Plain;
    both_shells = both_shells && (c.kind == WindowsKind::Plain || c.kind == WindowsKind::NeedsQuotes);
    at += c.length;
  }
  if (plain) return std::string(utf8);

  std::string out = "\"";
  for (std::size_t at = 0; at < utf8.size();) {
    const WindowsCharacter c = ClassifyForWindows(utf8, at);
    if (both_shells || c.kind == WindowsKind::Plain || c.kind == WindowsKind::NeedsQuotes || c.code_point == '%') {
      out.append(utf8.substr(at, c.length));
    } else if (c.kind == WindowsKind::PowerShellOnly) {
      out += '`';
      out.append(utf8.substr(at, c.length));
    } else {
      AppendPowerShellEscape(out, c.code_point);
    }
    at += c.length;
  }
  return out + "\"";
}

std::string ShellQuoted(std::string_view bytes, Quoting quoting) {
  bool plain = quoting == Quoting::WhenNeeded && !bytes.empty();
  for (std::size_t at = 0; plain && at < bytes.size();) {
    const Character c = Classify(bytes, at);
    plain = c.kind == Kind::Plain;
    at += c.length;
  }
  if (plain) return std::string(bytes);
  if (bytes.empty()) return "''";

  // Runs of printable characters go in '...', runs of escaped bytes in
  // $'...', and a single quote stands outside both as \'.
  enum class Open { None, Quote, Dollar } open = Open::None;
  std::string out;
  const auto enter = [&](Open wanted) {
    if (open == wanted) return;
    if (open != Open::None) out += '\'';
    if (wanted == Open::Quote) out += '\'';
    if (wanted == Open::Dollar) out += "$'";
    open = wanted;
  };
  for (std::size_t at = 0; at < bytes.size();) {
    const Character c = Classify(bytes, at);
    if (c.kind == Kind::SingleQuote) {
      enter(Open::None);
      out += "\\'";
    } else if (c.kind == Kind::Escaped) {
      enter(Open::Dollar);
      for (std::size_t i = 0; i < c.length; ++i) AppendEscape(out, static_cast<unsigned char>(bytes[at + i]));
    } else {
      enter(Open::Quote);
      out.append(bytes.substr(at, c.length));
    }
    at += c.length;
  }
  enter(Open::None);
  return out;
}

}  // namespace zarnik::cli
