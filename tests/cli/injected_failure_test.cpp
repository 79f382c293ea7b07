/*
 * Runs zarnik-cli as a separate process on files in a temporary folder and checks what it does
 * when a system call fails, when many runs meet on one file and when another program holds a lock.
 * The tests write kMap46, start the program, then compare exit status, output and the bytes left
 * behind. In the failure and lock tests a healthy file follows the bad one, to show that one
 * failure does not end the run.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/cli_runner.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/lock_holder.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

struct FailureCase {
  std::string call;
  int error;
  std::string after;  // never anything between untouched and upgraded
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
  return out << c.call << '/' << ::strerrorname_np(c.error);
}

class InjectedFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(InjectedFailure, IsReportedAndLeavesTheFileWholeAndTheRestDone) {
  const FailureCase& c = GetParam();
  const TempDir dir;
  const fs::path failing = dir / "failing.bsp";
  const fs::path next = dir / "next.bsp";
  WriteFile(failing, kMap46);
  WriteFile(next, kMap46);

  // The target names failing.bsp alone, so next.bsp must still be upgraded under the same
  // preloaded library. The failing file goes first: in the other order, a run that stopped at the
  // error would still have upgraded next.bsp.
  const ProcessResult result = RunCli({failing, next}, {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY},
                                                        {"ZARNIK_FAULT_TARGET", "failing.bsp"},
                                                        {"ZARNIK_FAULT_CALL", c.call},
                                                        {"ZARNIK_FAULT_ERRNO", std::to_string(c.error)}});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + failing.string() + ": " + std::strerror(c.error) + "\n");
  EXPECT_EQ(result.out, "upgraded  " + next.string() + "\n1 upgraded, 0 unchanged, 1 failed\n");
  EXPECT_EQ(ReadFile(failing), c.after);
  EXPECT_EQ(ReadFile(next), kMap47);
}

// A failed write must leave the old bytes. When fsync or close fails the new bytes are already in
// place, so the file reads as kMap47 although the run counts it as failed.
INSTANTIATE_TEST_SUITE_P(Cases, InjectedFailure,
                         testing::ValuesIn(std::vector<FailureCase>{
                             {"write", EIO, kMap46},
                             {"write", ENOSPC, kMap46},
                             {"fsync", EIO, kMap47},
                             {"fsync", ENOSPC, kMap47},
                             {"close", EIO, kMap47},
                         }),
                         [](const auto& failure) {
                           // GoogleTest takes only letters, digits and underscores here, so the
                           // slash of operator<< is left out: write with EIO becomes writeEIO.
                           return failure.param.call + ::strerrorname_np(failure.param.error);
                         });

TEST(Concurrency, OfSixteenRunsOnOneFileExactlyOneUpgrades) {
  const TempDir dir;
  const fs::path map = dir / "shared.bsp";
  WriteFile(map, kMap46);

  // Each run dawdles after reading the version, so that without the lock
  // they would all read "IBSP." before any of them writes.
  const Environment slow_reads{
      {"LD_PRELOAD", ZARNIK_FAULT_LIBRARY}, {"ZARNIK_FAULT_TARGET", "shared.bsp"}, {"ZARNIK_READ_DELAY_MS", "100"}};
  std::vector<StartedProcess> runs;
  // All sixteen start before the first wait; waiting inside this loop would run them one after
  // another, with nothing to compete for.
  for (int i = 0; i < 16; ++i) runs.push_back(StartProcess({ZARNIK_CLI, map}, slow_reads));

  int upgraded = 0, already = 0;
  for (const StartedProcess& run : runs) {
    const ProcessResult result = WaitForProcess(run);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // Output that matches neither line raises neither count, so the totals of 1 and 15 also catch
    // a run that says something else.
    if (result.out == "upgraded  " + map.string() + "\n") ++upgraded;
    if (result.out == "unchanged " + map.string() + " (already version 47)\n") ++already;
  }
  EXPECT_EQ(upgraded, 1);
  EXPECT_EQ(already, 15);
  EXPECT_EQ(ReadFile(map), kMap47);
}

class LockedByAnotherProgram : public testing::TestWithParam<LockCase> {};

TEST_P(LockedByAnotherProgram, FailsAfterAWaitAndTheNextIsDone) {
  const TempDir dir;
  const fs::path locked = dir / "locked.bsp";
  const fs::path next = dir / "next.bsp";
  WriteFile(locked, kMap46);
  WriteFile(next, kMap46);
  // Stays in scope until the test ends, so the whole run of the program falls within its lifetime.
  const LockHolder other_program(locked, GetParam().kind);

  const ProcessResult result = RunCli({locked, next});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "zarnik-cli: " + locked.string() + ": The file is in use by another program (locked)\n");
  EXPECT_EQ(result.out, "upgraded  " + next.string() + "\n1 upgraded, 0 unchanged, 1 failed\n");
  EXPECT_EQ(ReadFile(locked), kMap46);
  EXPECT_EQ(ReadFile(next), kMap47);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockedByAnotherProgram, testing::ValuesIn(EveryLockKind()), CaseName());

}  // namespace
}  // namespace zarnik::test
