/*
 * Checks the UTF-8 test and the printable form of the same text together, over a table of named
 * cases. Valid text keeps its readable characters, while control characters, backslashes and the
 * bytes of malformed sequences come out as visible escapes.
 */
#include "ui/toolkit/utf8_text.h"

#include "engine/os/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"

namespace zarnik::test {
namespace {

struct TextCase {
  std::string name;
  std::string text;
  // Independent of the printable form: valid text may still need escaping, as a newline does.
  bool utf8;
  std::string printable;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c) { return out << c.name; }

class Utf8Text : public testing::TestWithParam<TextCase> {};

TEST_P(Utf8Text, IsCheckedAndPrintedSafely) {
  const TextCase& c = GetParam();
  EXPECT_EQ(os::IsUtf8(c.text), c.utf8);
  EXPECT_EQ(ui::PrintableText(c.text), c.printable);
}

// C2 9B is valid UTF-8 for the control U+009B, yet it is escaped byte by byte; its literal is
// split because the hex escape would otherwise take in the 2. The last three cases have complete
// sequences that are still invalid: C0 AF is an overlong slash, ED A0 80 the surrogate U+D800, and
// F4 90 80 80 would be U+110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Text,
                         testing::ValuesIn(std::vector<TextCase>{
                             {"Empty", "", true, ""},
                             {"AsciiWithSpace", "/maps/my map.bsp", true, "/maps/my map.bsp"},
                             {"Cyrillic", "карта.bsp", true, "карта.bsp"},
                             {"Cjk", "地図.bsp", true, "地図.bsp"},
                             {"FourByteCharacter", "\xF0\x9F\x97\xBA.bsp", true, "\xF0\x9F\x97\xBA.bsp"},
                             {"NewlineTabReturn", "a\nb\tc\rd", true, "a\\nb\\tc\\rd"},
                             {"EscapeSequence", "\x1b[31mred", true, "\\x1b[31mred"},
                             {"Delete", "a\x7f", true, "a\\x7f"},
                             {"C1Control",
                              "a\xC2\x9B"
                              "2J",
                              true, "a\\xc2\\x9b2J"},
                             {"Backslash", "C:\\maps", true, "C:\\\\maps"},
                             {"Latin1Byte", "m\xE4p", false, "m\\xe4p"},
                             {"TruncatedSequence", "ab\xE5\x9C", false, "ab\\xe5\\x9c"},
                             {"OverlongSlash", "\xC0\xAF", false, "\\xc0\\xaf"},
                             {"Surrogate", "\xED\xA0\x80", false, "\\xed\\xa0\\x80"},
                             {"PastUnicode", "\xF4\x90\x80\x80", false, "\\xf4\\x90\\x80\\x80"},
                         }),
                         CaseName());

}  // namespace
}  // namespace zarnik::test
