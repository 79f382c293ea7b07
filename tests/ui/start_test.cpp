// The real zarnik started from a shell: options, and what it says when it
// has no display to open its window on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/files.h"
#include "support/processes.h"

namespace zarnik::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// A display number that no X server here answers on.
std::string UnusedDisplay() {
  // Counts up from 99 until neither the socket nor the lock file of that number exists; if display
  // 99 has left just its lock, the answer is ":100".
  for (int number = 99;; ++number) {
    const std::string n = std::to_string(number);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) && !std::filesystem::exists("/tmp/.X" + n + "-lock")) {
      return ":" + n;
    }
  }
}

// Runs zarnik with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset, and
// DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM set to `display`, `wayland`
// and `platform` when those are not empty, Wayland's sockets looked for in
// an empty folder.
ProcessResult RunZarnik(const std::vector<std::string>& args, const std::string& display = "",
                        const std::string& wayland = "", const std::string& platform = "") {
  // Held in a local so that the folder is there for as long as the program runs.
  const TempDir runtime;
  // The order is what env expects: first the -u options, then NAME=value settings, then the
  // command. Everything after the command is passed on to it, so a test argument cannot be
  // mistaken for a setting.
  std::vector<std::string> argv{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
  argv.push_back("XDG_RUNTIME_DIR=" + runtime.path().string());
  // An empty value adds no setting at all, so the variable stays unset instead of being set to an
  // empty string.
  if (!display.empty()) argv.push_back("DISPLAY=" + display);
  if (!wayland.empty()) argv.push_back("WAYLAND_DISPLAY=" + wayland);
  if (!platform.empty()) argv.push_back("QT_QPA_PLATFORM=" + platform);
  argv.push_back(ZARNIK);
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv);
}

// One start of the program and what must come of it. The platform stands last, after the expected
// results, although RunZarnik takes it right after the two displays; a new row has to follow the
// order here.
struct StartCase {
  std::string name;
  std::vector<std::string> args;
  std::string display;  // DISPLAY, "" for none
  std::string wayland;  // WAYLAND_DISPLAY, "" for none
  int exit_status;
  std::string out_begins;
  std::string err;       // all of standard error
  std::string platform;  // QT_QPA_PLATFORM, "" for none
};

// GoogleTest prints a failing parameter through this operator, so a failure shows the case's name
// and not the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const StartCase& c) { return out << c.name; }

class Start : public testing::TestWithParam<StartCase> {};

TEST_P(Start, EndsAtOnceWithStatusAndText) {
  const StartCase& c = GetParam();
  const ProcessResult result = RunZarnik(c.args, c.display, c.wayland, c.platform);
  EXPECT_EQ(result.exit_status, c.exit_status);
  // An empty prefix means that nothing may be printed. It needs its own branch, since every string
  // starts with the empty one and StartsWith would accept any output.
  if (c.out_begins.empty()) {
    EXPECT_EQ(result.out, "");
  } else {
    EXPECT_THAT(result.out, StartsWith(c.out_begins));
  }
  // Compared whole, so an extra line, such as a warning from Qt itself, fails the case.
  EXPECT_EQ(result.err, c.err);
}

const std::string kNoDisplay = "zarnik: no graphical display found (DISPLAY and WAYLAND_DISPLAY are unset)\n";

// Status 2 goes with a command line that is refused, and its message points to --help; status 1
// goes with a window that cannot open. Control bytes in a name must come out escaped: the single
// byte 0x1B is expected as the four characters \x1b, and a newline as \n, which keeps the message
// on one line. With no platform set, both displays are named, Wayland first. With xcb only DISPLAY
// counts, with wayland only WAYLAND_DISPLAY, which falls back to wayland-0, and a list names the
// displays in the order it gives them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Start,
    testing::ValuesIn(std::vector<StartCase>{
        {"Version", {"--version"}, "", "", 0, "zarnik 1.00.0004\n", "", ""},
        {"Help", {"--help"}, "", "", 0, "Upgrades a BSP version 46 map file to version 47", "", ""},
        {"UnknownOption",
         {"--frobnicate"},
         "",
         "",
         2,
         "",
         "zarnik: The following argument was not expected: --frobnicate (see zarnik --help)\n",
         ""},
        // Each map gets a window, which here cannot open.
        {"TwoMapsWithoutADisplay", {"a.bsp", "b.bsp"}, "", "", 1, "", kNoDisplay, ""},
        {"UnknownOptionHoldingANewline",
         {"--a\nb"},
         "",
         "",
         2,
         "",
         "zarnik: The following argument was not expected: --a\\nb (see zarnik --help)\n",
         ""},
        {"MapNameNotUtf8",
         {"m\xE4p.bsp"},
         "",
         "",
         2,
         "",
         "zarnik: the map's name is not valid UTF-8: m\\xe4p.bsp (see zarnik --help)\n",
         ""},
        {"NoDisplay", {}, "", "", 1, "", kNoDisplay, ""},
        {"NoDisplayWithAMap", {"map.bsp"}, "", "", 1, "", kNoDisplay, ""},
        {"UnreachableDisplay",
         {},
         UnusedDisplay(),
         "",
         1,
         "",
         "zarnik: cannot open display " + UnusedDisplay() + "\n",
         ""},
        {"DisplayNameWithAnEscape", {}, ":0\x1b[2J", "", 1, "", "zarnik: cannot open display :0\\x1b[2J\n", ""},
        {"UnreachableWayland", {}, "", "wayland-9", 1, "", "zarnik: cannot open display wayland-9\n", ""},
        {"UnreachableWaylandAtAPath",
         {},
         "",
         "/nonexistent/wayland-0",
         1,
         "",
         "zarnik: cannot open display /nonexistent/wayland-0\n",
         ""},
        {"UnreachableWaylandAndX",
         {},
         UnusedDisplay(),
         "wayland-9",
         1,
         "",
         "zarnik: cannot open display wayland-9 or " + UnusedDisplay() + "\n",
         ""},
        {"WaylandNameWithAnEscape", {}, "", "w\x1b[2J", 1, "", "zarnik: cannot open display w\\x1b[2J\n", ""},
        // Many users set QT_QPA_PLATFORM for all their programs; it decides
        // which display is tried.
        {"QtPlatformXcbUnreachable",
         {},
         UnusedDisplay(),
         "",
         1,
         "",
         "zarnik: cannot open display " + UnusedDisplay() + " (QT_QPA_PLATFORM is xcb)\n",
         "xcb"},
        {"QtPlatformXcbWithoutDisplay",
         {},
         "",
         "wayland-9",
         1,
         "",
         "zarnik: cannot open display (DISPLAY is unset) (QT_QPA_PLATFORM is xcb)\n",
         "xcb"},
        {"QtPlatformWaylandUnreachable",
         {},
         UnusedDisplay(),
         "wayland-9",
         1,
         "",
         "zarnik: cannot open display wayland-9 (QT_QPA_PLATFORM is wayland)\n",
         "wayland"},
        {"QtPlatformWaylandByItsDefaultName",
         {},
         "",
         "",
         1,
         "",
         "zarnik: cannot open display wayland-0 (QT_QPA_PLATFORM is wayland)\n",
         "wayland"},
        {"QtPlatformsInTurn",
         {},
         UnusedDisplay(),
         "wayland-9",
         1,
         "",
         "zarnik: cannot open display wayland-9 or " + UnusedDisplay() +
             " (QT_QPA_PLATFORM is wayland-egl;xcb:nodri)\n",
         "wayland-egl;xcb:nodri"},
        // Any other platform is Qt's to start; when it cannot, one line says why.
        {"QtPlatformUnknown",
         {},
         "",
         "",
         1,
         "",
         "zarnik: cannot start Qt: Could not find the Qt platform plugin \"nowhere\\x1b[2j\" in \"\"\n",
         "nowhere\x1b[2J"},
    }),
    CaseName());

// Looks for parts of the text only, so the wording around them can change, while a dropped option
// or usage line is noticed.
TEST(StartHelp, NamesTheUsageAndEveryOption) {
  const ProcessResult result = RunZarnik({"--help"});
  for (const char* part : {"Usage: zarnik [OPTIONS] [PATH...]", "--help", "--version", "PATH"}) {
    EXPECT_THAT(result.out, HasSubstr(part));
  }
}

TEST(StartOutput, HelpOrVersionThatCannotBeWrittenFails) {
  for (const char* option : {"--help", "--version"}) {
    // A shell is needed for the redirection. Writing to /dev/full fails with "no space left", and
    // buffered output may meet that error only when it is flushed, so the program has to check its
    // output before it settles on a status. The shell passes on the status of its last command,
    // which is the program's.
    const ProcessResult result = RunProcess({"sh", "-c", std::string(ZARNIK) + " " + option + " >/dev/full"});
    EXPECT_EQ(result.exit_status, 1) << option;
    EXPECT_EQ(result.err, "zarnik: write error: No space left on device\n") << option;
  }
}

}  // namespace
}  // namespace zarnik::test
