/*
 * Runs zarnik-cli on a pack whose upgrade is made to fail, and checks that the failure leaves no
 * trace. Each test builds the pack in a folder of its own, keeps its bytes from before the run,
 * and then compares exit status, message, pack and folder listing. The parameterized test gets its
 * error from a preloaded library steered by environment variables, the last one from a small
 * mounted tmpfs.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/cli_runner.h"
#include "support/case_name.h"
#include "support/files.h"
#include "zip/archive_tools.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

struct FailureCase {
  std::string name;
  std::string call;    // arrange: the call that fails...
  int error;           // ...with this errno...
  std::string target;  // ...on paths holding this (the temporary file's names hold ".zarnik-")
};

// GoogleTest prints a failing case through this, so it shows the case's name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

class InjectedArchiveFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(InjectedArchiveFailure, LeavesTheArchiveAsItWasAndNoTemporaryFile) {
  const FailureCase& c = GetParam();
  const TempDir dir;
  const fs::path archive = dir / "pack.pk3";
  MakeArchive("deflated map", archive);
  const std::string before = ReadFile(archive);

  // The variables go to this run only, so MakeArchive above has worked without faults. The errno
  // travels as a decimal number, and strerror below turns the same number into the text expected
  // on stderr.
  const ProcessResult result = RunCli({archive}, {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY},
                                                  {"ZARNIK_FAULT_TARGET", c.target},
                                                  {"ZARNIK_FAULT_CALL", c.call},
                                                  {"ZARNIK_FAULT_ERRNO", std::to_string(c.error)}});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, "");
  // The archive is named, not the hidden file that this run made.
  EXPECT_EQ(result.err, "zarnik-cli: " + archive.string() + ": " + std::strerror(c.error) + "\n");
  // Compares every byte, so even a partial write that kept the pack's size would show.
  EXPECT_EQ(ReadFile(archive), before);
  EXPECT_EQ(FolderListing(dir.path()), std::vector<std::string>{"pack.pk3"});
}

// The rename cases match on the pack's own name, the others on the temporary file's.
INSTANTIATE_TEST_SUITE_P(Cases, InjectedArchiveFailure,
                         testing::ValuesIn(std::vector<FailureCase>{
                             {"WriteDiskFull", "write", ENOSPC, ".zarnik-"},
                             {"WriteIOError", "write", EIO, ".zarnik-"},
                             {"FlushIOError", "fsync", EIO, ".zarnik-"},
                             {"FlushDiskFull", "fsync", ENOSPC, ".zarnik-"},
                             {"CloseIOError", "close", EIO, ".zarnik-"},
                             {"RenameRefused", "rename", EACCES, "pack.pk3"},
                             {"RenameIOError", "rename", EIO, "pack.pk3"},
                         }),
                         CaseName{});

// A real file system that fills up: a tmpfs with room for the archive but
// not for a second copy of it.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& folder) : folder_(folder) {
    fs::create_directory(folder_);
    mounted_ = RunProcess({"mount", "-t", "tmpfs", "-o", "size=512k", "zarnik-test", folder_}).exit_status == 0;
  }
  // Unmounts only what the constructor mounted: after a refused mount the folder is a plain one.
  ~SmallFileSystem() {
    if (mounted_) RunProcess({"umount", folder_});
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path folder_;
  bool mounted_;
};

TEST(DiskFull, LeavesTheArchiveAsItWasAndNoTemporaryFile) {
  const TempDir dir;
  // Declared after dir and so destroyed before it: the tmpfs is unmounted before TempDir's
  // destructor runs, also when the test is skipped or fails.
  const SmallFileSystem small(dir / "small");
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root with the right to mount";
  const fs::path archive = dir / "small" / "pack.pk3";
  MakeArchive("stored map", archive);  // 340 KiB: no room for two
  const std::string before = ReadFile(archive);

  // No fault library here: an ENOSPC has to come from the file system itself.
  const ProcessResult result = RunCli({archive});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + archive.string() + ": " + std::strerror(ENOSPC) + "\n");
  EXPECT_EQ(ReadFile(archive), before);
  EXPECT_EQ(FolderListing(dir / "small"), std::vector<std::string>{"pack.pk3"});
}

}  // namespace
}  // namespace zarnik::test
