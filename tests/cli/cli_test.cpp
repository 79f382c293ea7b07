#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "cli/cli_runner.h"
#include "support/case_name.h"
#include "support/files.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const std::string kMap46 = "IBSP.map body";
const std::string kMap47 = "IBSP/map body";

struct UsageCase {
  std::string name;
  std::vector<std::string> args;
  int exit_status;
  std::string out_holds;  // part of standard output
  std::string err_holds;  // part of standard error, which has at most one line
};

std::ostream& operator<<(std::ostream& out, const UsageCase& c) { return out << c.name; }

class CliUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, AnswersWithStatusAndText) {
  const UsageCase& c = GetParam();
  const ProcessResult result = RunCli(c.args);
  EXPECT_EQ(result.exit_status, c.exit_status);
  EXPECT_THAT(result.out, HasSubstr(c.out_holds));
  EXPECT_THAT(result.err, HasSubstr(c.err_holds));
  EXPECT_LE(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    testing::ValuesIn(std::vector<UsageCase>{
        {"NoPath", {}, 2, "", "zarnik-cli: PATH is required (see zarnik-cli --help)\n"},
        {"UnknownOption", {"--frobnicate", "map.bsp"}, 2, "", "--frobnicate (see zarnik-cli --help)\n"},
        {"Version", {"--version"}, 0, "zarnik-cli 1.00.0004\n", ""},
        {"Help", {"--help"}, 0, "Usage: zarnik-cli [OPTIONS] PATH...", ""},
    }),
    CaseName());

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
  EXPECT_EQ(result.out, c.line.substr(0, 10) + map.string() + c.line.substr(10) + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(map), c.after);
}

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
  const ProcessResult result = RunCli({dir / "a.bsp", dir / "missing.bsp", dir / "b.bsp", dir / "c.bsp"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + (dir / "missing.bsp").string() + ": No such file or directory\n");
  EXPECT_EQ(result.out, "upgraded  " + (dir / "a.bsp").string() + "\n" +                           //
                            "unchanged " + (dir / "b.bsp").string() + " (already version 47)\n" +  //
                            "unchanged " + (dir / "c.bsp").string() + " (not a version 46 map)\n" +
                            "1 upgraded, 2 unchanged, 1 failed\n");
  EXPECT_EQ(ReadFile(dir / "a.bsp"), kMap47);
  EXPECT_FALSE(fs::exists(dir / "missing.bsp"));
}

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
  fs::create_directory_symlink(dir / "outside", root / "link");
  ::mkfifo((root / "pipe.bsp").c_str(), 0666);

  const ProcessResult result = RunCli({"--recursive", root, dir / "single.map"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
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

TEST(Cli, FolderWithoutRecursiveIsRefused) {
  const TempDir dir;
  const ProcessResult result = RunCli({dir.path()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + dir.path().string() + ": Is a directory\n");
}

// Steps about access rights run as an unprivileged user, from a copy of the
// program in a folder that user can reach.
class CliUnprivileged : public testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(dir_.path(), fs::perms::all);
    fs::copy_file(ZARNIK_CLI, cli_);
  }

  ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), cli_);
    return RunProcess(AsUnprivileged(args));
  }

  const TempDir dir_;
  const fs::path cli_ = dir_ / "zarnik-cli";
};

TEST_F(CliUnprivileged, ReadOnlyFileIsRefusedBeforeAnyWriteButCanBeInspected) {
  const fs::path map = dir_ / "map.bsp";
  WriteFile(map, kMap46);
  fs::permissions(map, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const ProcessResult upgrade = Run({map});
  EXPECT_EQ(upgrade.exit_status, 1);
  EXPECT_EQ(upgrade.err, "zarnik-cli: " + map.string() + ": Permission denied\n");
  EXPECT_EQ(ReadFile(map), kMap46);

  const ProcessResult dry_run = Run({"--dry-run", map});
  EXPECT_EQ(dry_run.exit_status, 0) << dry_run.err;
  EXPECT_EQ(dry_run.out, "would upgrade " + map.string() + "\n");
}

TEST_F(CliUnprivileged, UnreadableFolderIsReportedAndTheWalkGoesOn) {
  const fs::path root = dir_ / "maps";
  fs::create_directories(root / "locked");
  fs::create_directories(root / "open");
  WriteFile(root / "locked" / "x.bsp", kMap46);
  WriteFile(root / "open" / "y.bsp", kMap46);
  fs::permissions(root, fs::perms::all);
  fs::permissions(root / "open", fs::perms::all);
  fs::permissions(root / "open" / "y.bsp", fs::perms::all);
  fs::permissions(root / "locked", fs::perms::none);

  const ProcessResult result = Run({"-r", root});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + (root / "locked").string() + ": Permission denied\n");
  EXPECT_EQ(result.out, "upgraded  " + (root / "open" / "y.bsp").string() + "\n1 upgraded, 0 unchanged, 1 failed\n");
  EXPECT_EQ(ReadFile(root / "open" / "y.bsp"), kMap47);
}

}  // namespace
}  // namespace zarnik::test
