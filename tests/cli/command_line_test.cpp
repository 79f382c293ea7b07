// zarnik-cli's command line: bad usage, --help and --version, and "--"
// before a name that begins with a dash.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "build_info.h"
#include "cli/cli_runner.h"
#include "support/case_name.h"
#include "support/files.h"

namespace zarnik::test {
namespace {

using testing::HasSubstr;

// One run of the command line: args go to RunCli, exit_status must match exactly, and the two text
// fields are searched for as parts of the output, so a row may hold a whole message or only the
// fragment that matters.
struct UsageCase {
  std::string name;
  std::vector<std::string> args;
  int exit_status;
  std::string out_holds;  // part of standard output
  std::string err_holds;  // part of standard error, which has at most one line
};

// Found by googletest through the struct's namespace, so a failing case prints its name instead of
// a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const UsageCase& c) { return out << c.name; }

class CliUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, AnswersWithStatusAndText) {
  const UsageCase& c = GetParam();
  const ProcessResult result = RunCli(c.args);
  EXPECT_EQ(result.exit_status, c.exit_status);
  EXPECT_THAT(result.out, HasSubstr(c.out_holds));
  EXPECT_THAT(result.err, HasSubstr(c.err_holds));
  // A diagnostic must stay on one line, so a control byte or newline from an argument may not
  // spill into the message.
  EXPECT_LE(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// A std::string rather than a char array, so that the rows below can append it to a literal with
// +. Its final newline ties the hint to the end of the line.
const std::string kDashHint = " (to name a file that begins with '-', put '--' before it)\n";

// A flag is matched as a whole argument: "-q.bsp" and "-n=0" are unknown options, not -q or -n
// with something attached. The row with an escape byte expects it spelled as $'\033', so the raw
// byte never reaches the terminal. "-i -n" is answered with the long names, and not in the order
// given.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    testing::ValuesIn(std::vector<UsageCase>{
        {"NoPath", {}, 2, "", "zarnik-cli: PATH is required (see zarnik-cli --help)\n"},
        {"UnknownOption", {"--frobnicate", "map.bsp"}, 2, "", "zarnik-cli: unknown option '--frobnicate'" + kDashHint},
        {"NameThatLooksLikeAnOption", {"-x.bsp"}, 2, "", "zarnik-cli: unknown option '-x.bsp'" + kDashHint},
        {"NameThatStartsLikeAFlag", {"-q.bsp", "map.bsp"}, 2, "", "zarnik-cli: unknown option '-q.bsp'" + kDashHint},
        {"FlagWithAValue", {"-n=0", "map.bsp"}, 2, "", "zarnik-cli: unknown option '-n=0'" + kDashHint},
        {"UnknownOptionIsQuoted", {"-\033[2J"}, 2, "", "zarnik-cli: unknown option '-'$'\\033''[2J'" + kDashHint},
        {"InfoAndRevert", {"--info", "--revert", "map.bsp"}, 2, "", "--info excludes --revert"},
        {"InfoAndDryRun", {"-i", "-n", "map.bsp"}, 2, "", "--dry-run excludes --info"},
        {"Version", {"--version"}, 0, std::string("zarnik-cli ") + kProductVersion + "\n", ""},
        {"Help", {"--help"}, 0, "Usage: zarnik-cli [OPTION]... PATH...\nUpgrade BSP version 46 map files", ""},
    }),
    CaseName());

TEST(Cli, HelpReadsLikeAGnuTool) {
  const ProcessResult result = RunCli({"--help"});
  std::istringstream lines(result.out);
  // getline drops the newline, so 80 is the limit for the text of a line alone, counted in bytes.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  // The leading spaces are part of the check: "      --revert" has six because it has no short
  // form and must line up with the long names after "-r, ".
  for (const char* part : {"  -r, --recursive", "  -n, --dry-run", "  -i, --info", "      --revert", "  -q, --quiet",
                           "  -h, --help", "      --version", "\nExamples:\n  zarnik-cli ", "\nExit status:\n 0 ",
                           "To name a file that begins with '-', put '--' before it.",
                           "\n 1  if a file failed (or, with --info, is damaged or unreadable) or standard\n"
                           "    output could not be written,\n"}) {
    EXPECT_THAT(result.out, HasSubstr(part));
  }
}

TEST(Cli, DoubleDashNamesAFileThatBeginsWithADash) {
  const TempDir dir;
  WriteFile(dir / "-q.bsp", kMap46);
  // The shell changes folder first because only a relative name can begin with a dash. The second
  // "sh" fills $0, so the folder is $1 and the program $2, with no quoting of either path inside
  // the script. exec makes the exit status the program's own.
  const ProcessResult result =
      RunProcess({"sh", "-c", "cd \"$1\" && exec \"$2\" -- -q.bsp", "sh", dir.path(), ZARNIK_CLI});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "upgraded  -q.bsp\n");
  EXPECT_EQ(ReadFile(dir / "-q.bsp"), kMap47);
}

}  // namespace
}  // namespace zarnik::test
