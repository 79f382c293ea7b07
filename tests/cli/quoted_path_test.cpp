/*
 * Pins down, character by character, how a file name is printed so that it stays on one line and
 * can be pasted into a shell. ShellQuoted writes the form for a Unix shell, WindowsQuoted the one
 * for cmd and PowerShell, and both are plain functions from a name's bytes to text. One table per
 * function compares the whole result, and the tests at the end cover Quoting::Always, which adds
 * quotes even where a name could do without them.
 */
#include "cli/quoted_path.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace zarnik::cli {
namespace {

using namespace std::string_literals;

struct QuotingCase {
  std::string name;
  // The name as raw bytes, which need not be valid UTF-8; several cases are broken on purpose.
  std::string bytes;
  // The complete expected text, quotes included. It is written as a C++ literal, so "\\n" here
  // means a backslash and an n, not a line break.
  std::string shown;
};

// Prints the case name only, which keeps control characters and broken UTF-8 out of the test log.
std::ostream& operator<<(std::ostream& out, const QuotingCase& c) { return out << c.name; }

class ShellQuotedTest : public testing::TestWithParam<QuotingCase> {};

TEST_P(ShellQuotedTest, ShowsTheNameOnOneSafeLine) { EXPECT_EQ(ShellQuoted(GetParam().bytes), GetParam().shown); }

// A name without special characters stays bare, and ~ and # force quotes only at the start, where
// a shell gives them a meaning. Otherwise the name is cut into pieces that the shell joins again:
// ordinary text in '...', unprintable or misleading bytes in $'...'. A single quote cannot stand
// inside '...', so it's becomes 'it', \' and 's'. Bytes without a short escape such as \n get
// three octal digits each: U+202E is E2 80 AE in UTF-8, hence \342\200\256. An empty name needs ''
// or it would vanish from the command line.
INSTANTIATE_TEST_SUITE_P(Cases, ShellQuotedTest,
                         testing::ValuesIn(std::vector<QuotingCase>{
                             {"Plain", "maps/q3dm17.bsp", "maps/q3dm17.bsp"},
                             {"SafePunctuation", "a-b_c.d,e+f%g@h:i=j~k#l", "a-b_c.d,e+f%g@h:i=j~k#l"},
                             {"Space", "q3 port.bsp", "'q3 port.bsp'"},
                             {"ShellCharacters", "a$b*c;d|e&f(g)h<i>j`k\\l\"m", "'a$b*c;d|e&f(g)h<i>j`k\\l\"m'"},
                             {"TildeAtTheStart", "~map.bsp", "'~map.bsp'"},
                             {"HashAtTheStart", "#map.bsp", "'#map.bsp'"},
                             {"SingleQuote", "it's", "'it'\\''s'"},
                             {"OnlyASingleQuote", "'", "\\'"},
                             {"ForgedLine", "x.bsp\nupgraded  q3dm17.bsp", "'x.bsp'$'\\n''upgraded  q3dm17.bsp'"},
                             {"Newline", "a\nb", "'a'$'\\n''b'"},
                             {"Escape", "\033", "$'\\033'"},
                             {"TerminalTitleSequence", "\033]0;owned\a.bsp", "$'\\033'']0;owned'$'\\a''.bsp'"},
                             {"Tab", "a\tb.bsp", "'a'$'\\t''b.bsp'"},
                             {"InvalidUtf8Byte", "caf\351.bsp", "'caf'$'\\351''.bsp'"},
                             {"TruncatedUtf8Sequence", "\xd0", "$'\\320'"},
                             {"OverlongUtf8", "\xc0\xaf", "$'\\300\\257'"},
                             {"Utf8Surrogate", "\xed\xa0\x80", "$'\\355\\240\\200'"},
                             {"Delete", "a\x7f", "'a'$'\\177'"},
                             {"C1Control", "a\u0085", "'a'$'\\302\\205'"},
                             {"RightToLeftOverride", "evil\u202Etxt.bsp", "'evil'$'\\342\\200\\256''txt.bsp'"},
                             {"LeftToRightIsolate", "a\u2066b", "'a'$'\\342\\201\\246''b'"},
                             {"WordJoiner", "wj\u2060.bsp", "'wj'$'\\342\\201\\240''.bsp'"},
                             {"InvisiblePlus", "a\u2064b", "'a'$'\\342\\201\\244''b'"},
                             {"SoftHyphen", "soft\u00ADhyphen.bsp", "'soft'$'\\302\\255''hyphen.bsp'"},
                             {"MongolianVowelSeparator", "a\u180Eb", "'a'$'\\341\\240\\216''b'"},
                             {"TagCharacter", "flag\U000E0041.bsp", "'flag'$'\\363\\240\\201\\201''.bsp'"},
                             {"CancelTag", "a\U000E007F", "'a'$'\\363\\240\\201\\277'"},
                             {"HangulFiller", "a\u3164b", "'a'$'\\343\\205\\244''b'"},
                             {"HangulChoseongFiller", "a\u115Fb", "'a'$'\\341\\205\\237''b'"},
                             {"HangulJungseongFiller", "a\u1160b", "'a'$'\\341\\205\\240''b'"},
                             {"HalfwidthHangulFiller", "a\uFFA0b", "'a'$'\\357\\276\\240''b'"},
                             {"CombiningGraphemeJoiner", "a\u034Fb", "'a'$'\\315\\217''b'"},
                             {"VariationSelector", "a\uFE0Fb", "'a'$'\\357\\270\\217''b'"},
                             {"NoBreakSpace", "q3\u00A0port.bsp", "'q3'$'\\302\\240''port.bsp'"},
                             {"OghamSpaceMark", "a\u1680b", "'a'$'\\341\\232\\200''b'"},
                             {"EnQuad", "a\u2000b", "'a'$'\\342\\200\\200''b'"},
                             {"HairSpace", "a\u200Ab", "'a'$'\\342\\200\\212''b'"},
                             {"NarrowNoBreakSpace", "a\u202Fb", "'a'$'\\342\\200\\257''b'"},
                             {"MediumMathematicalSpace", "a\u205Fb", "'a'$'\\342\\201\\237''b'"},
                             {"IdeographicSpace", "a\u3000b", "'a'$'\\343\\200\\200''b'"},
                             {"BrailleBlank", "a\u2800b", "'a'$'\\342\\240\\200''b'"},
                             {"CyrillicAndCjkKept", "карта_地图.bsp", "карта_地图.bsp"},
                             {"CyrillicWithSpace", "моя карта.bsp", "'моя карта.bsp'"},
                             {"Empty", "", "''"},
                         }),
                         test::CaseName());

// Shares QuotingCase with the shell tests, but the expected text follows other rules: a backslash
// is an ordinary path separator here, and double quotes are used because cmd gives single quotes
// no meaning.
class WindowsQuotedTest : public testing::TestWithParam<QuotingCase> {};

TEST_P(WindowsQuotedTest, ShowsTheNameForCmdAndPowerShell) {
  EXPECT_EQ(WindowsQuoted(GetParam().bytes), GetParam().shown);
}

// Inside double quotes PowerShell still acts on $, the backtick and double quotes, typographic
// ones included, so each gets a backtick in front. Control and invisible characters become
// $([char]0x...), which PowerShell evaluates within the string. A [char] holds one UTF-16 unit, so
// U+E0041 takes two: 0xE0041 - 0x10000 is 0xD0041, whose upper ten bits give 0xDB40 and lower ten
// 0xDC41. A byte that is not UTF-8 is shown as U+FFFD, so its value cannot be read back from the
// text. A typographic dash needs quotes only at the start, where PowerShell takes it for a hyphen.
INSTANTIATE_TEST_SUITE_P(Cases, WindowsQuotedTest,
                         testing::ValuesIn(std::vector<QuotingCase>{
                             {"Plain", "C:\\maps\\q3dm17.bsp", "C:\\maps\\q3dm17.bsp"},
                             {"SafePunctuation", "a-b_c.d+e~f/g:h#i@j", "a-b_c.d+e~f/g:h#i@j"},
                             {"Space", "C:\\My Maps\\q3 port.bsp", "\"C:\\My Maps\\q3 port.bsp\""},
                             {"CmdCharacters", "a&b|c<d>e^f(g)h.bsp", "\"a&b|c<d>e^f(g)h.bsp\""},
                             {"CmdSeparators", "a,b;c=d.bsp", "\"a,b;c=d.bsp\""},
                             {"SingleQuote", "it's.bsp", "\"it's.bsp\""},
                             {"HashAtTheStart", "#map.bsp", "\"#map.bsp\""},
                             {"AtSignAtTheStart", "@map.bsp", "\"@map.bsp\""},
                             {"Dollar", "cost$5.bsp", "\"cost`$5.bsp\""},
                             {"Backtick", "a`b.bsp", "\"a``b.bsp\""},
                             {"PercentStaysInPowerShellsForm", "100%.bsp", "\"100%.bsp\""},
                             {"CmdVariableWithDollar", "%PATH%$x.bsp", "\"%PATH%`$x.bsp\""},
                             {"TypographicSingleQuote", "it’s.bsp", "\"it’s.bsp\""},
                             {"TypographicDoubleQuotes", "“q3”.bsp", "\"`“q3`”.bsp\""},
                             {"DashAtTheStart", "–x.bsp", "\"–x.bsp\""},
                             {"DashInside", "q3–x.bsp", "q3–x.bsp"},
                             {"DoubleQuote", "a\"b", "\"a`\"b\""},
                             {"ForgedLine", "x.bsp\nupgraded  q3dm17.bsp",
                              "\"x.bsp$([char]0x0A)upgraded  q3dm17.bsp\""},
                             {"Escape", "\033]0;owned\a", "\"$([char]0x1B)]0;owned$([char]0x07)\""},
                             {"RightToLeftOverride", "evil\u202Etxt.bsp", "\"evil$([char]0x202E)txt.bsp\""},
                             {"ZeroWidthSpace", "a\u200Bb", "\"a$([char]0x200B)b\""},
                             {"WordJoiner", "wj\u2060.bsp", "\"wj$([char]0x2060).bsp\""},
                             {"TagCharacter", "a\U000E0041", "\"a$([char]0xDB40)$([char]0xDC41)\""},
                             {"NoBreakSpace", "q3\u00A0port.bsp", "\"q3$([char]0xA0)port.bsp\""},
                             {"InvalidUtf8Byte", "caf\351", "\"caf$([char]0xFFFD)\""},
                             {"CyrillicAndCjkKept", "карта_地图.bsp", "карта_地图.bsp"},
                             {"CyrillicWithSpace", "моя карта.bsp", "\"моя карта.bsp\""},
                             {"OutsideTheBasicPlaneKept", "map\U0001F5FA.bsp", "map\U0001F5FA.bsp"},
                             {"Empty", "", "\"\""},
                         }),
                         test::CaseName());

// The shell removes these quotes before a program sees the name, so they do not stop a leading
// dash from being read as an option.
TEST(WindowsQuoted, AlwaysQuotesEvenPlainNames) { EXPECT_EQ(WindowsQuoted("-x.bsp", Quoting::Always), "\"-x.bsp\""); }

TEST(ShellQuoted, AlwaysQuotesEvenPlainNames) {
  EXPECT_EQ(ShellQuoted("-x.bsp", Quoting::Always), "'-x.bsp'");
  // Always changes nothing about the pieces: the dash gets its own quotes and the newline keeps
  // the $'...' form, with no outer pair around both.
  EXPECT_EQ(ShellQuoted("-\n", Quoting::Always), "'-'$'\\n'");
}

}  // namespace
}  // namespace zarnik::cli
