/*
 * Starts the built zarnik-cli as a process of its own and checks what a user or a script sees of
 * it: exit status, both output streams, and the bytes and times of the files left behind. Tests
 * that need files put them in a TempDir of their own, so they do not depend on each other's order.
 * Tables of cases run through parameterized fixtures. Where a shell, strace, a mount namespace or
 * another user is involved, the command is wrapped and given to RunProcess instead of RunCli.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "build_info.h"

#include "cli/cli_runner.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/lock_holder.h"
#include "support/map_bytes.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// The byte after the four of the magic is the version: '.' is 46 in ASCII and '/' is 47, so an
// upgrade turns the first string into the second and changes nothing else. Inside this namespace
// these two hide the constants of the same names in cli_runner.h.
const std::string kMap46 = "IBSP.map body";
const std::string kMap47 = "IBSP/map body";

// One command line that is answered without any map being read. The two texts are looked for as
// parts of the output, so a case can pin down just the words that matter to it.
struct UsageCase {
  std::string name;
  std::vector<std::string> args;
  int exit_status;
  std::string out_holds;  // part of standard output
  std::string err_holds;  // part of standard error, which has at most one line
};

// GoogleTest prints a parameter with this operator when a case fails; without it the message would
// show the struct as raw bytes.
std::ostream& operator<<(std::ostream& out, const UsageCase& c) { return out << c.name; }

class CliUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, AnswersWithStatusAndText) {
  const UsageCase& c = GetParam();
  const ProcessResult result = RunCli(c.args);
  EXPECT_EQ(result.exit_status, c.exit_status);
  EXPECT_THAT(result.out, HasSubstr(c.out_holds));
  EXPECT_THAT(result.err, HasSubstr(c.err_holds));
  // A usage error is a single line, with no help text after it. The limit is an upper one because
  // --version and --help go through the same check and succeed.
  EXPECT_LE(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// The newline is part of the text, so the hint has to be the end of the line for a case to match.
const std::string kDashHint = " (to name a file that begins with '-', put '--' before it)\n";

// The names beginning with a dash show that an argument is not split up: "-q.bsp" is one unknown
// option, not -q with something after it, and "-n=0" is not -n with a value. The quoted case holds
// an escape character, which must come out as the printable text $'\033' between two quoted
// pieces, so that an argument echoed in an error cannot send a control sequence to the terminal.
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

// The 80 columns are counted without the line break, which getline takes off.
TEST(Cli, HelpReadsLikeAGnuTool) {
  const ProcessResult result = RunCli({"--help"});
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  // The spaces are part of what is checked: options with a short form start after two, and those
  // without one after six, so that the long names line up. A part that starts with a line break
  // must also stand at the start of its line.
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
  // The shell is there to change the folder, so that the argument is the bare "-q.bsp" and really
  // begins with a dash; with the folder in front it would begin with a slash. After the script,
  // "sh" is $0, the folder $1 and the program $2, which keeps both paths out of the script text.
  const ProcessResult result =
      RunProcess({"sh", "-c", "cd \"$1\" && exec \"$2\" -- -q.bsp", "sh", dir.path(), ZARNIK_CLI});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "upgraded  -q.bsp\n");
  EXPECT_EQ(ReadFile(dir / "-q.bsp"), kMap47);
}

// One file given by name, with its bytes before and after. In `line`, the first ten characters are
// printed before the path and the rest after it.
struct SingleFileCase {
  std::string name;
  std::string before;
  std::string line;  // what is said of the file, after its path
  std::string after;
};

std::ostream& operator<<(std::ostream& out, const SingleFileCase& c) { return out << c.name; }

class CliSingleFile : public testing::TestWithParam<SingleFileCase> {};

TEST_P(CliSingleFile, SaysOneLineAndNoSummary) {
  const SingleFileCase& c = GetParam();
  const TempDir dir;
  const fs::path map = dir / "map.bsp";
  WriteFile(map, c.before);
  const ProcessResult result = RunCli({map});
  EXPECT_EQ(result.exit_status, 0);
  // The path goes in after ten characters: "upgraded" with two spaces fills them and leaves
  // nothing for after the path, while "unchanged" with one space leaves " (already version 47)". A
  // `line` shorter than ten characters would make the second substr throw. As the whole output is
  // compared, a summary line would fail the case.
  EXPECT_EQ(result.out, c.line.substr(0, 10) + map.string() + c.line.substr(10) + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(map), c.after);
}

// The last case has the first four bytes of a zip archive under the name map.bsp: the content
// decides, not the name, and a file that is no map is left alone without being counted as a
// failure.
INSTANTIATE_TEST_SUITE_P(Cases, CliSingleFile,
                         testing::ValuesIn(std::vector<SingleFileCase>{
                             {"Version46", kMap46, "upgraded  ", kMap47},
                             {"Version47", kMap47, "unchanged  (already version 47)", kMap47},
                             {"OtherFile", "PK\3\4zip", "unchanged  (not a version 46 map)", "PK\3\4zip"},
                         }),
                         CaseName());

// The missing file stands second, so the two after it show that the run went on. The streams are
// captured apart, so nothing is checked about where the error falls among the other lines.
TEST(Cli, FailureIsReportedAndTheRestIsStillDone) {
  const TempDir dir;
  WriteFile(dir / "a.bsp", kMap46);
  WriteFile(dir / "b.bsp", kMap47);
  WriteFile(dir / "c.bsp", "text");
  const ProcessResult result = RunCli({dir / "a.bsp", dir / "missing.bsp", dir / "b.bsp", dir / "c.bsp"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + (dir / "missing.bsp").string() + ": No such file or directory\n");
  EXPECT_EQ(result.out, "upgraded  " + (dir / "a.bsp").string() + "\n" +                           //
                            "unchanged " + (dir / "b.bsp").string() + " (already version 47)\n" +  //
                            "unchanged " + (dir / "c.bsp").string() + " (not a version 46 map)\n" +
                            "1 upgraded, 2 unchanged, 1 failed\n");
  EXPECT_EQ(ReadFile(dir / "a.bsp"), kMap47);
  // Opening a file for the change must not create it.
  EXPECT_FALSE(fs::exists(dir / "missing.bsp"));
}

// Two paths are given, so without --quiet there would be a summary as well as the "upgraded" line;
// both have to be gone, while the error and the exit status stay. "folder" is simply a name that
// does not exist.
TEST(Cli, QuietPrintsFailuresOnly) {
  const TempDir dir;
  WriteFile(dir / "a.bsp", kMap46);
  const ProcessResult result = RunCli({"--quiet", dir / "a.bsp", dir / "folder"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "zarnik-cli: " + (dir / "folder").string() + ": No such file or directory\n");
  EXPECT_EQ(ReadFile(dir / "a.bsp"), kMap47);
}

TEST(Cli, DryRunLeavesBytesAndTimesAlone) {
  const TempDir dir;
  WriteFile(dir / "a.bsp", kMap46);
  WriteFile(dir / "b.bsp", kMap47);
  // Two days back, so that a write during the test shows in the time however coarse the file
  // system's clock is. Without this, a file rewritten at once could still carry the time it was
  // created with.
  const auto old_time = fs::last_write_time(dir / "a.bsp") - std::chrono::hours(48);
  for (const char* name : {"a.bsp", "b.bsp"}) fs::last_write_time(dir / name, old_time);

  const ProcessResult result = RunCli({"-n", dir / "a.bsp", dir / "b.bsp"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "would upgrade " + (dir / "a.bsp").string() + "\n" +                       //
                            "unchanged " + (dir / "b.bsp").string() + " (already version 47)\n" +  //
                            "1 would be upgraded, 1 unchanged, 0 failed\n");
  EXPECT_EQ(ReadFile(dir / "a.bsp"), kMap46);
  EXPECT_EQ(ReadFile(dir / "b.bsp"), kMap47);
  for (const char* name : {"a.bsp", "b.bsp"}) EXPECT_EQ(fs::last_write_time(dir / name), old_time) << name;
}

// A dry run tells a file named twice by its identity; looking that up must
// cost a few calls per file, not a comparison with every file before it.
TEST(Cli, DryRunLooksUpEachFileAFewTimesOnly) {
  // Tracing may be forbidden, as in some containers, or strace not installed. Tried on a harmless
  // command first, so that this skips the test rather than failing it.
  if (RunProcess({"strace", "-o", "/dev/null", "true"}).exit_status != 0) GTEST_SKIP() << "strace cannot trace here";
  const TempDir dir;
  constexpr int kFiles = 200;
  for (int i = 0; i < kFiles; ++i) WriteFile(dir / ("m" + std::to_string(i) + ".bsp"), kMap46);

  const fs::path log = dir / "calls.log";
  // LeakSanitizer, where the build has it, cannot work under a tracer.
  const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
  // Added after what the caller has set, so that the other sanitizer options of the run still
  // hold.
  const Environment no_leak_check{
      {"ASAN_OPTIONS", std::string(sanitizer_options != nullptr ? sanitizer_options : "") + ":detect_leaks=0"}};
  // "%%stat" is strace's own name for the calls that ask for a file's status, fstat and statx
  // among them, not an escaped percent sign. The log lies in the folder being walked, but its name
  // does not end in .bsp, so the count stays at 200.
  const ProcessResult result =
      RunProcess({"strace", "-f", "-e", "trace=%%stat", "-o", log, ZARNIK_CLI, "-n", "-r", dir / "."}, no_leak_check);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr(std::to_string(kFiles) + " would be upgraded, 0 unchanged, 0 failed"));
  const std::string calls = ReadFile(log);
  // For 200 files the limit is 2000 lines, about ten for each with the program's start included.
  // Comparing every pair would take 200 * 199 / 2 = 19900 comparisons and go far past it.
  EXPECT_LT(std::count(calls.begin(), calls.end(), '\n'), 10 * kFiles);
}

// Files are opened through /proc; without it an existing file must not be
// called missing.
TEST(Cli, WithoutProcTheTrueReasonIsGiven) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer finds the stack through /proc";
#endif
  // Run inside `unshare -m`, so the unmounting is seen by this process tree alone and the system
  // keeps its /proc. The test for /proc/self makes sure it is really gone before the command in
  // "$@" takes the shell's place.
  const std::string without_proc = "umount -l /proc && test ! -e /proc/self && exec \"$@\"";
  // The same script is tried with `true` first: a failure here means that the namespace or the
  // unmounting is refused, and says nothing about zarnik-cli.
  if (RunProcess({"unshare", "-m", "sh", "-c", without_proc, "sh", "true"}).exit_status != 0) {
    GTEST_SKIP() << "cannot unmount /proc in a mount namespace of its own here";
  }
  const TempDir dir;
  WriteFile(dir / "np.bsp", kMap46);

  const ProcessResult result =
      RunProcess({"unshare", "-m", "sh", "-c", without_proc, "sh", ZARNIK_CLI, dir / "np.bsp"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + (dir / "np.bsp").string() +
                            ": Cannot open the file safely without /proc, which is not mounted\n");
  EXPECT_EQ(ReadFile(dir / "np.bsp"), kMap46);
}

// Sets up what a walk must tell apart: endings in mixed case, a folder that is itself named like a
// map, names that only contain ".bsp", a link to a folder outside, and a named pipe.
TEST(Cli, RecursivePicksMapsOfAnyCaseAndStaysInTheTree) {
  const TempDir dir;
  const fs::path root = dir / "maps";
  fs::create_directories(root / "sub");
  fs::create_directories(root / "folder.bsp");
  fs::create_directories(dir / "outside");
  WriteFile(root / "a.bsp", kMap46);
  WriteFile(root / "B.BSP", kMap46);
  WriteFile(root / "sub" / "c.Bsp", kMap47);
  WriteFile(root / "folder.bsp" / "d.bsp", kMap46);
  WriteFile(root / "notes.txt", kMap46);
  WriteFile(root / "map.bsp.bak", kMap46);
  WriteFile(dir / "outside" / "e.bsp", kMap46);
  WriteFile(dir / "single.map", kMap46);
  // Were the link followed, e.bsp would be upgraded although it lies outside the folder that was
  // named.
  fs::create_directory_symlink(dir / "outside", root / "link");
  ::mkfifo((root / "pipe.bsp").c_str(), 0666);

  // single.map is upgraded although a walk would pass it by: the ending matters for files found in
  // a folder, not for a path given by name.
  const ProcessResult result = RunCli({"--recursive", root, dir / "single.map"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  // Names come sorted by byte value, so "B.BSP" (66) stands before "a.bsp" (97). The pipe is not
  // mentioned at all, unlike one given by name, which is a failure.
  EXPECT_EQ(result.out, "upgraded  " + (root / "B.BSP").string() + "\n" +                                   //
                            "upgraded  " + (root / "a.bsp").string() + "\n" +                               //
                            "upgraded  " + (root / "folder.bsp" / "d.bsp").string() + "\n" +                //
                            "unchanged " + (root / "sub" / "c.Bsp").string() + " (already version 47)\n" +  //
                            "upgraded  " + (dir / "single.map").string() + "\n" +                           //
                            "4 upgraded, 1 unchanged, 0 failed\n");
  for (const fs::path& untouched : {root / "notes.txt", root / "map.bsp.bak", dir / "outside" / "e.bsp"}) {
    EXPECT_EQ(ReadFile(untouched), kMap46) << untouched;
  }
}

// Two links lead to the same missing file and differ in their ending only. gone.bsp looks like a
// map, so it is reported and counted; gone.txt is passed over like any other file that is not a
// map.
TEST(Cli, RecursiveFailsALinkNamedAsAMapThatLeadsNowhere) {
  const TempDir dir;
  WriteFile(dir / "a.bsp", kMap46);
  fs::create_symlink(dir / "missing", dir / "gone.bsp");
  fs::create_symlink(dir / "missing", dir / "gone.txt");

  const ProcessResult result = RunCli({"-r", dir.path()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + (dir / "gone.bsp").string() + ": " + std::strerror(ENOENT) + "\n");
  EXPECT_EQ(result.out, "upgraded  " + (dir / "a.bsp").string() + "\n1 upgraded, 0 unchanged, 1 failed\n");
}

TEST(Cli, FolderWithoutRecursiveIsRefused) {
  const TempDir dir;
  const ProcessResult result = RunCli({dir.path()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + dir.path().string() + ": Is a directory\n");
}

TEST(Cli, NamesAreQuotedSoThatNoLineCanBeForged) {
  const TempDir dir;
  // Printed as it is, this single name would make two lines, the second one claiming that another
  // file was upgraded.
  const fs::path forged = dir / "x.bsp\nupgraded  q3dm17.bsp";
  // The bytes that set a terminal's title. This file is not created, so its name takes the way
  // through the error message, while the other one is printed on standard output.
  const fs::path escape = dir / "\033]0;title\a.bsp";
  WriteFile(forged, kMap46);
  const ProcessResult result = RunCli({forged, escape});
  EXPECT_EQ(result.exit_status, 1);
  // The line break stands in a piece of its own, $'\n', between two quoted pieces, so the output
  // stays on one line and can be pasted into a shell as the same name.
  EXPECT_EQ(result.out, "upgraded  '" + dir.path().string() + "/x.bsp'$'\\n''upgraded  q3dm17.bsp'\n" +
                            "1 upgraded, 0 unchanged, 1 failed\n");
  EXPECT_EQ(result.err,
            "zarnik-cli: '" + dir.path().string() + "/'$'\\033'']0;title'$'\\a''.bsp': No such file or directory\n");
}

// What counts is the number of files processed, not how they were named: a walk that finds one
// file prints no summary either. A failed file counts too, so one upgrade and one failure do get a
// summary.
TEST(Cli, SummaryIsLeftOutWhenExactlyOneFileWasProcessed) {
  const TempDir dir;
  fs::create_directory(dir / "maps");
  WriteFile(dir / "maps" / "only.bsp", kMap46);
  const ProcessResult result = RunCli({"-r", dir / "maps"});
  EXPECT_EQ(result.out, "upgraded  " + (dir / "maps" / "only.bsp").string() + "\n");
}

// One way for standard output to fail. `args` must not be empty, and "DIR" in it stands for the
// test's folder, which does not exist yet when the table is built.
struct WriteErrorCase {
  std::string name;
  std::string redirect;  // of the shell that starts zarnik-cli
  std::vector<std::string> args;
  std::string reason;
};

std::ostream& operator<<(std::ostream& out, const WriteErrorCase& c) { return out << c.name; }

class CliWriteError : public testing::TestWithParam<WriteErrorCase> {};

TEST_P(CliWriteError, IsReportedWithStatus1AndTheWorkIsStillDone) {
  const WriteErrorCase& c = GetParam();
  const TempDir dir;
  WriteFile(dir / "a.bsp", kMap46);
  // The argument after the script is $0, here the program itself, and "$@" is what follows. The
  // redirection is added to the script unquoted, since the shell has to act on it.
  std::vector<std::string> command{"sh", "-c", "\"$0\" \"$@\" " + c.redirect, ZARNIK_CLI};
  for (const std::string& arg : c.args) command.push_back(arg == "DIR" ? dir.path().string() : arg);
  const ProcessResult result = RunProcess(command);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: write error: " + c.reason + "\n");
  // Only the runs over the folder touch the map. There the file must be upgraded even though the
  // line that says so could not be written.
  if (c.args.front() == "-r") {
    EXPECT_EQ(ReadFile(dir / "a.bsp"), kMap47);
  }
}

// Each write to /dev/full fails as on a full disk, and ">&-" starts the program with standard
// output closed. Help and version text are covered as well, since a script may depend on their
// status too.
INSTANTIATE_TEST_SUITE_P(Cases, CliWriteError,
                         testing::ValuesIn(std::vector<WriteErrorCase>{
                             {"FullDisk", ">/dev/full", {"-r", "DIR"}, "No space left on device"},
                             {"ClosedOutput", ">&-", {"-r", "DIR"}, "Bad file descriptor"},
                             {"HelpToFullDisk", ">/dev/full", {"--help"}, "No space left on device"},
                             {"VersionToClosedOutput", ">&-", {"--version"}, "Bad file descriptor"},
                         }),
                         CaseName());

// Two of the files have version 47, and only the one that could have come from a version 46 map
// may be turned back; the other must keep its bytes.
TEST(Cli, RevertTurnsOnlyUpgradedVersion46MapsBack) {
  const TempDir dir;
  WriteFile(dir / "a.bsp", MapBytes("IBSP", 47, 17));
  WriteFile(dir / "b.bsp", QuakeLiveMapBytes());
  WriteFile(dir / "c.bsp", MapBytes("IBSP", 46, 17));
  const std::vector<std::string> args{"--revert", dir / "a.bsp", dir / "b.bsp", dir / "c.bsp"};
  // Shared by both runs, because a file that stays as it is gets the same words in a dry run.
  const std::string rest = "unchanged " + (dir / "b.bsp").string() + " (not an upgraded version 46 map)\n" +
                           "unchanged " + (dir / "c.bsp").string() + " (already version 46)\n";

  // The dry run has to come first: after the real one a.bsp is version 46 again and there would be
  // nothing left to revert.
  std::vector<std::string> dry_args = args;
  dry_args.insert(dry_args.begin(), "-n");
  const ProcessResult dry_run = RunCli(dry_args);
  EXPECT_EQ(dry_run.out,
            "would revert " + (dir / "a.bsp").string() + "\n" + rest + "1 would be reverted, 2 unchanged, 0 failed\n");
  EXPECT_EQ(ReadFile(dir / "a.bsp"), MapBytes("IBSP", 47, 17));

  const ProcessResult result = RunCli(args);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "reverted  " + (dir / "a.bsp").string() + "\n" + rest + "1 reverted, 2 unchanged, 0 failed\n");
  EXPECT_EQ(ReadFile(dir / "a.bsp"), MapBytes("IBSP", 46, 17));
  EXPECT_EQ(ReadFile(dir / "b.bsp"), QuakeLiveMapBytes());
}

TEST(Cli, InfoTellsWhatEachFileIsAndFailsOnDamage) {
  const TempDir dir;
  const fs::path root = dir / "maps";
  fs::create_directory(root);
  std::string broken = MapBytes("IBSP", 46, 17);
  // Lump 10 now starts at byte 144 and is 1000 bytes long, so it ends at 144 + 1000 = 1144 in a
  // file of 432 bytes, which are the numbers the message has to give.
  SetLump(broken, 10, 144, 1000);
  WriteFile(root / "a.bsp", MapBytes("IBSP", 46, 17));
  WriteFile(root / "b.bsp", broken);
  WriteFile(root / "c.bsp", "notes");
  const auto old_time = fs::last_write_time(root / "a.bsp") - std::chrono::hours(24);
  fs::last_write_time(root / "a.bsp", old_time);

  // The damaged map and the missing file each call for status 1, so this run does not tell the two
  // apart. The output is compared whole: one line for each file and no summary.
  const ProcessResult result = RunCli({"--info", "-r", root, dir / "missing.bsp"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out,
            (root / "a.bsp").string() + ": IBSP version 46, 17 lumps: Quake III Arena format, can be upgraded\n" +
                (root / "b.bsp").string() +
                ": IBSP version 46, 17 lumps: damaged: lump 10 (drawverts) ends at byte 1144, past the end of the "
                "file (432 bytes); can be upgraded, but --revert will not undo it\n" +
                (root / "c.bsp").string() + ": not a map\n");
  EXPECT_EQ(result.err, "zarnik-cli: " + (dir / "missing.bsp").string() + ": No such file or directory\n");
  // Looking at a file must not write to it, and the time set a day back would give a write away.
  EXPECT_EQ(fs::last_write_time(root / "a.bsp"), old_time);

  // A file that is not a map is an answer here, not a failure, so the status is 0.
  EXPECT_EQ(RunCli({"-i", root / "a.bsp", root / "c.bsp"}).exit_status, 0);
  EXPECT_EQ(RunCli({"-i", "-q", root}).out, "");
}

// Steps about access rights run as an unprivileged user, from a copy of the
// program in a folder that user can reach.
class CliUnprivileged : public testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(dir_.path(), fs::perms::all);
    fs::copy_file(ZARNIK_CLI, cli_);
  }

  // Takes the arguments as RunCli does, but starts the copy as the other user. The files belong to
  // whoever runs the test, so their permission bits decide what that user may do.
  ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), cli_);
    return RunProcess(AsUnprivileged(args));
  }

  // Declared before `cli_`, which is made from it: members are initialized in the order of their
  // declaration.
  const TempDir dir_;
  const fs::path cli_ = dir_ / "zarnik-cli";
};

TEST_F(CliUnprivileged, UnreadableFolderIsReportedAndTheWalkGoesOn) {
  const fs::path root = dir_ / "maps";
  fs::create_directories(root / "locked");
  fs::create_directories(root / "open");
  WriteFile(root / "locked" / "x.bsp", kMap46);
  WriteFile(root / "open" / "y.bsp", kMap46);
  fs::permissions(root, fs::perms::all);
  fs::permissions(root / "open", fs::perms::all);
  fs::permissions(root / "open" / "y.bsp", fs::perms::all);
  // Closed last, after x.bsp has been written into it. The one error names the folder, and the
  // file inside is neither named nor counted.
  fs::permissions(root / "locked", fs::perms::none);

  const ProcessResult result = Run({"-r", root});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + (root / "locked").string() + ": Permission denied\n");
  EXPECT_EQ(result.out, "upgraded  " + (root / "open" / "y.bsp").string() + "\n1 upgraded, 0 unchanged, 1 failed\n");
  EXPECT_EQ(ReadFile(root / "open" / "y.bsp"), kMap47);
}

// What a dry run says is what the real run then does, failures included,
// with "would upgrade" in place of "upgraded".
TEST_F(CliUnprivileged, DryRunSaysWhatTheRealRunDoes) {
  const fs::path root = dir_ / "maps";
  fs::create_directory(root);
  fs::permissions(root, fs::perms::all);
  // These three may be written by the other user. b.bsp, c.bsp and read-only.bsp keep the mode
  // they were created with; the first two need no change and so pass as unchanged, while
  // read-only.bsp needs one and fails.
  for (const char* name : {"a.bsp", "twice.bsp", "locked.bsp"}) {
    WriteFile(root / name, kMap46);
    fs::permissions(root / name, fs::perms::all);
  }
  WriteFile(root / "b.bsp", kMap47);
  WriteFile(root / "c.bsp", "text");
  WriteFile(root / "read-only.bsp", kMap46);
  ::mkfifo((root / "pipe.bsp").c_str(), 0666);
  // Lives until the end of the test, so that both runs meet the same lock.
  const LockHolder other_program(root / "locked.bsp");
  // twice.bsp is named in two ways. The real run finds it upgraded the second time; the dry run,
  // which changes nothing, has to remember the file to say the same.
  const std::vector<std::string> paths{root / "a.bsp",           root / "b.bsp",         root / "c.bsp",
                                       root / "locked.bsp",      root / "pipe.bsp",      root / "twice.bsp",
                                       root / "." / "twice.bsp", root / "read-only.bsp", root / "missing.bsp"};

  std::vector<std::string> dry_args = paths;
  dry_args.insert(dry_args.begin(), "--dry-run");
  // Dry run first, as the real run changes the files that both are to judge.
  const ProcessResult dry_run = Run(dry_args);
  const ProcessResult real_run = Run(paths);

  // Turns the dry run's words into the real run's: "would upgrade " has 14 characters and " would
  // be upgraded," has 19. The loop ends because the text put in does not contain the text looked
  // for. If the summary were missing, find would return npos and replace would throw.
  std::string expected = dry_run.out;
  for (std::size_t at; (at = expected.find("would upgrade ")) != std::string::npos;) {
    expected.replace(at, 14, "upgraded  ");
  }
  expected.replace(expected.find(" would be upgraded,"), 19, " upgraded,");
  EXPECT_EQ(real_run.out, expected);
  EXPECT_EQ(real_run.err, dry_run.err);
  EXPECT_EQ(real_run.exit_status, dry_run.exit_status);
  // Spelled out as well, since two runs that are wrong in the same way would still agree. The nine
  // paths add up to 2 + 3 + 4.
  EXPECT_EQ(real_run.out, "upgraded  " + (root / "a.bsp").string() + "\n" +                           //
                              "unchanged " + (root / "b.bsp").string() + " (already version 47)\n" +  //
                              "unchanged " + (root / "c.bsp").string() + " (not a version 46 map)\n" + "upgraded  " +
                              (root / "twice.bsp").string() + "\n" +  //
                              "unchanged " + (root / "." / "twice.bsp").string() + " (already version 47)\n" +
                              "2 upgraded, 3 unchanged, 4 failed\n");
  const std::string failed = "zarnik-cli: " + root.string() + "/";
  // The errors come in the order of the arguments, and each names its own reason, so a locked file
  // is not mistaken for one without permission.
  EXPECT_EQ(real_run.err, failed + "locked.bsp: The file is in use by another program (locked)\n" +  //
                              failed + "pipe.bsp: Is a named pipe (FIFO), not a regular file\n" +    //
                              failed + "read-only.bsp: Permission denied\n" +                        //
                              failed + "missing.bsp: No such file or directory\n");
}

}  // namespace
}  // namespace zarnik::test
