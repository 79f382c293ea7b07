#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cli/cli_runner.h"
#include "support/case_name.h"
#include "support/files.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// Exit status of the shell when the storage could not be made read-only.
constexpr int kCannotArrange = 77;

// Runs zarnik-cli on the files of a folder that it may read but not write,
// in one of the ways storage refuses writing; exits with kCannotArrange
// when this machine cannot arrange it.
using ReadOnlyRun = std::function<ProcessResult(const fs::path& folder, std::vector<std::string> args)>;

// As an unprivileged user, from a copy of the program that this user can
// reach.
ProcessResult WithoutWritePermission(const fs::path& folder, std::vector<std::string> args) {
  const fs::path cli = folder.parent_path() / "zarnik-cli";
  if (!fs::exists(cli)) fs::copy_file(ZARNIK_CLI, cli);
  fs::permissions(folder.parent_path(), fs::perms::all);
  fs::permissions(folder, fs::perms::all);
  for (const auto& entry : fs::directory_iterator(folder)) {
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  args.insert(args.begin(), cli);
  return RunProcess(AsUnprivileged(args));
}

ProcessResult Immutable(const fs::path& folder, std::vector<std::string> args) {
  std::vector<std::string> command{"sh", "-c",
                                   "chattr +i \"$0\"/* || exit 77; \"$@\"; status=$?; chattr -i \"$0\"/*; exit $status",
                                   folder.string(), ZARNIK_CLI};
  command.insert(command.end(), args.begin(), args.end());
  return RunProcess(command);
}

// The folder is bound read-only over itself in a mount namespace of the
// run's own, so nothing outside the run sees it.
ProcessResult OnReadOnlyFileSystem(const fs::path& folder, std::vector<std::string> args) {
  std::vector<std::string> command{
      "unshare",
      "--mount",
      "--propagation",
      "private",
      "sh",
      "-c",
      "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" || exit 77; exec \"$@\"",
      folder.string(),
      ZARNIK_CLI};
  command.insert(command.end(), args.begin(), args.end());
  return RunProcess(command);
}

struct StorageCase {
  std::string name;
  ReadOnlyRun run;
  std::string reason;
};

std::ostream& operator<<(std::ostream& out, const StorageCase& c) { return out << c.name; }

class ReadOnlyStorage : public testing::TestWithParam<StorageCase> {};

// A file that needs no upgrade is told unchanged as anywhere; a version-46
// map fails with the storage's reason, before any byte is written, and the
// dry run says the same.
TEST_P(ReadOnlyStorage, OnlyTheMapThatNeedsWritingFails) {
  const StorageCase& c = GetParam();
  const TempDir dir;
  const fs::path folder = dir / "maps";
  fs::create_directory(folder);
  WriteFile(folder / "a.bsp", kMap46);
  WriteFile(folder / "b.bsp", kMap47);
  WriteFile(folder / "c.txt", "text");

  for (const bool dry_run : {true, false}) {
    std::vector<std::string> args{folder / "a.bsp", folder / "b.bsp", folder / "c.txt"};
    if (dry_run) args.insert(args.begin(), "--dry-run");
    const ProcessResult result = c.run(folder, args);
    if (result.exit_status == kCannotArrange) GTEST_SKIP() << "cannot make the storage read-only here: " << result.err;
    EXPECT_EQ(result.exit_status, 1) << (dry_run ? "dry run" : "real run");
    EXPECT_EQ(result.err, "zarnik-cli: " + (folder / "a.bsp").string() + ": " + c.reason + "\n");
    EXPECT_EQ(result.out, "unchanged " + (folder / "b.bsp").string() + " (already version 47)\n" + "unchanged " +
                              (folder / "c.txt").string() + " (not a version 46 map)\n" +
                              (dry_run ? "0 would be upgraded" : "0 upgraded") + ", 2 unchanged, 1 failed\n");
  }
  EXPECT_EQ(ReadFile(folder / "a.bsp"), kMap46);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyStorage,
                         testing::ValuesIn(std::vector<StorageCase>{
                             {"NoWritePermission", WithoutWritePermission, "Permission denied"},
                             {"ImmutableFile", Immutable, "Operation not permitted"},
                             {"ReadOnlyFileSystem", OnReadOnlyFileSystem, "Read-only file system"},
                         }),
                         CaseName());

}  // namespace
}  // namespace zarnik::test
