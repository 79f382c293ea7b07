// The README's promise that a printed name pastes back into a shell as the
// same name, checked on random names made of the characters that are
// hardest to quote: each is printed as zarnik-cli prints it, handed to a
// real shell (bash, or cmd on Windows) and read back from what the shell
// passed on.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cli/quoted_path.h"
#include "engine/os/path_text.h"
#include "support/processes.h"

namespace zarnik::test {
namespace {

// Shell and cmd characters, line breaks and other controls, bytes that are
// not UTF-8, characters that reorder or hide text or look like a space.
constexpr std::string_view kHardPieces[] = {
    " ",      "'",      "\"",     "\\",     "$",      "`",          "!",        "*",      "?",      "[",
    "]",      "{",      "}",      "~",      "#",      ";",          "&",        "|",      "<",      ">",
    "(",      ")",      "^",      "-",      "%",      "=",          ":",        "@",      ",",      "+",
    "\n",     "\t",     "\r",     "\033",   "\x7f",   "\351",       "\xc0\xaf", "\u0085", "\u00A0", "\u202E",
    "\u200D", "\u3000", "\u2018", "\u201C", "\u2013", "\U000E0041",
};
// Letters and digits of several scripts, between which a hard character
// must keep its meaning: "$a" is a variable, "a b" two words.
constexpr std::string_view kPlainPieces[] = {"a", "Z", "0", "_", ".", "/", "\u043a", "\u5730", "\U0001F5FA"};

// Always the same names, so that a failure comes back on every run; about
// half of each name is hard characters.
std::vector<std::string> RandomHardNames(std::size_t count) {
  std::mt19937 random(20261220);
  std::uniform_int_distribution<std::size_t> length(0, 8);
  std::bernoulli_distribution hard(0.5);
  std::uniform_int_distribution<std::size_t> hard_piece(0, std::size(kHardPieces) - 1);
  std::uniform_int_distribution<std::size_t> plain_piece(0, std::size(kPlainPieces) - 1);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    for (std::size_t n = length(random); n > 0; --n) {
      name += hard(random) ? kHardPieces[hard_piece(random)] : kPlainPieces[plain_piece(random)];
    }
    names.push_back(name);
  }
  return names;
}

// What a program was handed, each argument ended by a NUL.
std::vector<std::string> SplitAtNuls(const std::string& text) {
  std::vector<std::string> parts;
  for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  return parts;
}

#ifndef _WIN32

TEST(PastedName, RandomHardNamesComeBackFromBashAsThemselvesInAnyLocale) {
  const std::vector<std::string> names = RandomHardNames(2000);
  std::string script = "printf '%s\\0'";
  for (const std::string& name : names) script += " " + cli::ShellQuoted(name);
  for (const char* locale : {"C", "C.UTF-8"}) {
    const ProcessResult result = RunProcess({"bash", "-c", script}, {{"LC_ALL", locale}});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::vector<std::string> read_back = SplitAtNuls(result.out);
    ASSERT_EQ(read_back.size(), names.size()) << locale;
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(read_back[i], names[i]) << "printed as " << testing::PrintToString(cli::ShellQuoted(names[i]))
                                        << " under LC_ALL=" << locale;
    }
  }
}

#else

// The names whose printed form the README says pastes back into cmd: those
// that need no PowerShell escape and hold no %, which cmd expands even
// inside double quotes. Left out too: a quoted name that ends in a
// backslash, which the C runtime takes for an escaped closing quote.
bool PastesBackIntoCmd(const std::string& name, const std::string& printed) {
  return name.find('%') == std::string::npos && printed.find('`') == std::string::npos &&
         printed.find("$([char]") == std::string::npos && !printed.ends_with("\\\"");
}

TEST(PastedName, RandomHardNamesComeBackFromCmdAsThemselves) {
  std::vector<std::string> names;
  for (const std::string& name : RandomHardNames(2000)) {
    if (PastesBackIntoCmd(name, cli::WindowsQuoted(name))) names.push_back(name);
  }
  ASSERT_GE(names.size(), 100U);
  // cmd takes lines of up to 8191 characters; /s makes it run what is
  // between the outer quotes as it is.
  for (std::size_t first = 0; first < names.size();) {
    std::string line = "cmd.exe /d /s /c \"\"" ZARNIK_PRINT_ARGUMENTS "\"";
    std::size_t end = first;
    for (; end < names.size() && line.size() < 6000; ++end) {
      line += ' ';
      line += cli::WindowsQuoted(names[end]);
    }
    line += "\"";
    const ProcessResult result = WaitForProcess(StartCommandLine(os::PathFromText(line).native()));
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::vector<std::string> read_back = SplitAtNuls(result.out);
    ASSERT_EQ(read_back.size(), end - first) << testing::PrintToString(line);
    for (std::size_t i = first; i < end; ++i) {
      EXPECT_EQ(read_back[i - first], names[i])
          << "printed as " << testing::PrintToString(cli::WindowsQuoted(names[i]));
    }
    first = end;
  }
}

#endif

}  // namespace
}  // namespace zarnik::test
