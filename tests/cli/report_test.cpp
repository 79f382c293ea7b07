// What zarnik-cli says of each file and in its summary: one line per file,
// failures on standard error with the system's reason, names quoted, and
// a write error of its own output reported.

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/cli_runner.h"
#include "support/case_name.h"
#include "support/files.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

struct SingleFileCase {
  std::string name;
  std::string before;
  // Holds the text on both sides of the path: the first 10 characters go before it and the rest
  // after it.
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
  // "unchanged  (already version 47)" is split into "unchanged " and " (already version 47)" with
  // the path between them. "upgraded  " is exactly 10 characters long, so its second part is
  // empty; a shorter text would make substr throw.
  EXPECT_EQ(result.out, c.line.substr(0, 10) + map.string() + c.line.substr(10) + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(map), c.after);
}

// A file that is not a map counts as success too: status 0, nothing on standard error and its
// bytes untouched.
INSTANTIATE_TEST_SUITE_P(Cases, CliSingleFile,
                         testing::ValuesIn(std::vector<SingleFileCase>{
                             {"Version46", kMap46, "upgraded  ", kMap47},
                             {"Version47", kMap47, "unchanged  (already version 47)", kMap47},
                             {"OtherFile", "PK\3\4zip", "unchanged  (not a version 46 map)", "PK\3\4zip"},
                         }),
                         CaseName());

TEST(Cli, FailureIsReportedAndTheRestIsStillDone) {
  const TempDir dir;
  WriteFile(dir / "a.bsp", kMap46);
  WriteFile(dir / "b.bsp", kMap47);
  WriteFile(dir / "c.bsp", "text");
  // The missing file stands second, so the two files after it show that the run goes on. Lines on
  // standard output keep the order of the arguments.
  const ProcessResult result = RunCli({dir / "a.bsp", dir / "missing.bsp", dir / "b.bsp", dir / "c.bsp"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + (dir / "missing.bsp").string() + ": No such file or directory\n");
  EXPECT_EQ(result.out, "upgraded  " + (dir / "a.bsp").string() + "\n" +                           //
                            "unchanged " + (dir / "b.bsp").string() + " (already version 47)\n" +  //
                            "unchanged " + (dir / "c.bsp").string() + " (not a version 46 map)\n" +
                            "1 upgraded, 2 unchanged, 1 failed\n");
  EXPECT_EQ(ReadFile(dir / "a.bsp"), kMap47);
  // Opening a file for the upgrade must not create it when it is missing.
  EXPECT_FALSE(fs::exists(dir / "missing.bsp"));
}

TEST(Cli, QuietPrintsFailuresOnly) {
  const TempDir dir;
  WriteFile(dir / "a.bsp", kMap46);
  // The folder is never created, so this argument fails, while a.bsp succeeds silently. The
  // summary is dropped as well, hence the empty output.
  const ProcessResult result = RunCli({"--quiet", dir / "a.bsp", dir / "folder"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "zarnik-cli: " + (dir / "folder").string() + ": No such file or directory\n");
  EXPECT_EQ(ReadFile(dir / "a.bsp"), kMap47);
}

// Files are opened through /proc; without it an existing file must not be
// called missing.
TEST(Cli, WithoutProcTheTrueReasonIsGiven) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer finds the stack through /proc";
#endif
  // The lazy unmount works even while /proc is in use, and the test then makes sure that no other
  // /proc shows through from below. Only after both does exec replace the shell with the program
  // given as arguments.
  const std::string without_proc = "umount -l /proc && test ! -e /proc/self && exec \"$@\"";
  // A trial with the harmless command true tells a machine that forbids this setup from a failure
  // of zarnik-cli itself. The second "sh" becomes $0, so "$@" starts at the command to run.
  // unshare -m gives the run its own mounts, which leaves /proc in place for everyone else.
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

TEST(Cli, NamesAreQuotedSoThatNoLineCanBeForged) {
  const TempDir dir;
  const fs::path forged = dir / "x.bsp\nupgraded  q3dm17.bsp";
  // Never written, so it fails and its name goes to standard error, while the forged name succeeds
  // and goes to standard output. Both streams are checked this way.
  const fs::path escape = dir / "\033]0;title\a.bsp";
  WriteFile(forged, kMap46);
  const ProcessResult result = RunCli({forged, escape});
  EXPECT_EQ(result.exit_status, 1);
  // The folder's path lies inside the first pair of quotes, because quoting covers the whole
  // printed path and not just the file name.
  EXPECT_EQ(result.out, "upgraded  '" + dir.path().string() + "/x.bsp'$'\\n''upgraded  q3dm17.bsp'\n" +
                            "1 upgraded, 0 unchanged, 1 failed\n");
  EXPECT_EQ(result.err,
            "zarnik-cli: '" + dir.path().string() + "/'$'\\033'']0;title'$'\\a''.bsp': No such file or directory\n");
}

TEST(Cli, SummaryIsLeftOutWhenExactlyOneFileWasProcessed) {
  const TempDir dir;
  fs::create_directory(dir / "maps");
  WriteFile(dir / "maps" / "only.bsp", kMap46);
  // The argument is a folder, so what counts for the summary is the number of files found and not
  // the kind of argument.
  const ProcessResult result = RunCli({"-r", dir / "maps"});
  EXPECT_EQ(result.out, "upgraded  " + (dir / "maps" / "only.bsp").string() + "\n");
}

struct WriteErrorCase {
  std::string name;
  // Pasted into the script as shell syntax, so it must be a valid redirection.
  std::string redirect;  // of the shell that starts zarnik-cli
  // "DIR" stands for the temporary folder, whose path is known only once the test runs. The first
  // entry also decides whether an upgrade is expected.
  std::vector<std::string> args;
  std::string reason;
};

std::ostream& operator<<(std::ostream& out, const WriteErrorCase& c) { return out << c.name; }

class CliWriteError : public testing::TestWithParam<WriteErrorCase> {};

TEST_P(CliWriteError, IsReportedWithStatus1AndTheWorkIsStillDone) {
  const WriteErrorCase& c = GetParam();
  const TempDir dir;
  WriteFile(dir / "a.bsp", kMap46);
  // After -c and the script, the next argument becomes $0, here the program, and the others become
  // "$@". The redirection touches standard output alone, so the error message can still be
  // captured.
  std::vector<std::string> command{"sh", "-c", "\"$0\" \"$@\" " + c.redirect, ZARNIK_CLI};
  for (const std::string& arg : c.args) command.push_back(arg == "DIR" ? dir.path().string() : arg);
  const ProcessResult result = RunProcess(command);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: write error: " + c.reason + "\n");
  // Only the -r cases process the file; --help and --version have no map to upgrade. The upgrade
  // must be complete even though its report could not be written.
  if (c.args.front() == "-r") {
    EXPECT_EQ(ReadFile(dir / "a.bsp"), kMap47);
  }
}

// On Linux every write to /dev/full fails with ENOSPC, while >&- starts the program with standard
// output closed, so writing gives EBADF. The reasons are the system's texts for these two errors.
INSTANTIATE_TEST_SUITE_P(Cases, CliWriteError,
                         testing::ValuesIn(std::vector<WriteErrorCase>{
                             {"FullDisk", ">/dev/full", {"-r", "DIR"}, "No space left on device"},
                             {"ClosedOutput", ">&-", {"-r", "DIR"}, "Bad file descriptor"},
                             {"HelpToFullDisk", ">/dev/full", {"--help"}, "No space left on device"},
                             {"VersionToClosedOutput", ">&-", {"--version"}, "Bad file descriptor"},
                         }),
                         CaseName());

}  // namespace
}  // namespace zarnik::test
