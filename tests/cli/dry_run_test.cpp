// zarnik-cli --dry-run: nothing written, not even the times, at a few calls
// per file, and the same report as the real run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "cli/cli_runner.h"
#include "cli/unprivileged_cli.h"
#include "support/files.h"
#include "support/lock_holder.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Runs the dry run over one old and one current map, then compares bytes and times with those set
// up before it.
TEST(Cli, DryRunLeavesBytesAndTimesAlone) {
  const TempDir dir;
  WriteFile(dir / "a.bsp", kMap46);
  WriteFile(dir / "b.bsp", kMap47);
  // Two days back, so that even a rewrite with identical bytes would show as a newer time. With
  // fresh files, a write within the clock's resolution could go unnoticed.
  const auto old_time = fs::last_write_time(dir / "a.bsp") - std::chrono::hours(48);
  for (const char* name : {"a.bsp", "b.bsp"}) fs::last_write_time(dir / name, old_time);

  const ProcessResult result = RunCli({"-n", dir / "a.bsp", dir / "b.bsp"});
  EXPECT_EQ(result.exit_status, 0);
  // Pending work is not a failure: the status is 0 although a.bsp still needs the upgrade.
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
  // Tries strace on a harmless program first, since some containers forbid tracing. The test is
  // then skipped rather than failed.
  if (RunProcess({"strace", "-o", "/dev/null", "true"}).exit_status != 0) GTEST_SKIP() << "strace cannot trace here";
  const TempDir dir;
  constexpr int kFiles = 200;
  for (int i = 0; i < kFiles; ++i) WriteFile(dir / ("m" + std::to_string(i) + ".bsp"), kMap46);

  // The log lies inside the folder being walked, but its name does not end in .bsp, so the total
  // stays at 200.
  const fs::path log = dir / "calls.log";
  // LeakSanitizer, where the build has it, cannot work under a tracer.
  const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
  // Appended after a colon, so options already set are kept and the later detect_leaks wins. When
  // the variable is unset, the leading colon is only a separator.
  const Environment no_leak_check{
      {"ASAN_OPTIONS", std::string(sanitizer_options != nullptr ? sanitizer_options : "") + ":detect_leaks=0"}};
  // %%stat is strace's class for the calls that ask for a file's status, and -f follows child
  // processes and threads too.
  const ProcessResult result =
      RunProcess({"strace", "-f", "-e", "trace=%%stat", "-o", log, ZARNIK_CLI, "-n", "-r", dir / "."}, no_leak_check);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // Shows that all 200 files were really examined; without this, a run that stopped early would
  // pass the call limit below.
  EXPECT_THAT(result.out, HasSubstr(std::to_string(kFiles) + " would be upgraded, 0 unchanged, 0 failed"));
  const std::string calls = ReadFile(log);
  // The log has about one line per call. The limit is 10 * 200 = 2000, while comparing each file
  // with every earlier one would take 200 * 199 / 2 = 19900.
  EXPECT_LT(std::count(calls.begin(), calls.end(), '\n'), 10 * kFiles);
}

// What a dry run says is what the real run then does, failures included,
// with "would upgrade" in place of "upgraded".
TEST_F(CliUnprivileged, DryRunSaysWhatTheRealRunDoes) {
  const fs::path root = dir_ / "maps";
  fs::create_directory(root);
  fs::permissions(root, fs::perms::all);
  // Opened to everyone, so that locked.bsp fails because of its lock and not its mode.
  // read-only.bsp below keeps the mode it is created with and is the one refused for permission.
  for (const char* name : {"a.bsp", "twice.bsp", "locked.bsp"}) {
    WriteFile(root / name, kMap46);
    fs::permissions(root / name, fs::perms::all);
  }
  WriteFile(root / "b.bsp", kMap47);
  WriteFile(root / "c.bsp", "text");
  WriteFile(root / "read-only.bsp", kMap46);
  ::mkfifo((root / "pipe.bsp").c_str(), 0666);
  // Lives to the end of the test, so both runs meet the same lock.
  const LockHolder other_program(root / "locked.bsp");
  // twice.bsp comes back through "." as a different string for the same file. The dry run must
  // call the second one already version 47, although nothing has been written.
  const std::vector<std::string> paths{root / "a.bsp",           root / "b.bsp",         root / "c.bsp",
                                       root / "locked.bsp",      root / "pipe.bsp",      root / "twice.bsp",
                                       root / "." / "twice.bsp", root / "read-only.bsp", root / "missing.bsp"};

  std::vector<std::string> dry_args = paths;
  dry_args.insert(dry_args.begin(), "--dry-run");
  // The dry run has to come first: after the real run the maps would already be version 47.
  const ProcessResult dry_run = Run(dry_args);
  const ProcessResult real_run = Run(paths);

  std::string expected = dry_run.out;
  // Ends because the replacement does not contain the text searched for. 14 is the length of
  // "would upgrade "; the totals line is worded differently and is handled after the loop.
  for (std::size_t at; (at = expected.find("would upgrade ")) != std::string::npos;) {
    expected.replace(at, 14, "upgraded  ");
  }
  // 19 is the length of " would be upgraded,". If the totals line were absent, find would return
  // npos and replace would throw, failing the test.
  expected.replace(expected.find(" would be upgraded,"), 19, " upgraded,");
  EXPECT_EQ(real_run.out, expected);
  EXPECT_EQ(real_run.err, dry_run.err);
  EXPECT_EQ(real_run.exit_status, dry_run.exit_status);
  // The literal text is checked as well, since two reports could agree and both be wrong. The
  // totals cover all nine paths: 2 + 3 + 4.
  EXPECT_EQ(real_run.out, "upgraded  " + (root / "a.bsp").string() + "\n" +                           //
                              "unchanged " + (root / "b.bsp").string() + " (already version 47)\n" +  //
                              "unchanged " + (root / "c.bsp").string() + " (not a version 46 map)\n" + "upgraded  " +
                              (root / "twice.bsp").string() + "\n" +  //
                              "unchanged " + (root / "." / "twice.bsp").string() + " (already version 47)\n" +
                              "2 upgraded, 3 unchanged, 4 failed\n");
  const std::string failed = "zarnik-cli: " + root.string() + "/";
  EXPECT_EQ(real_run.err, failed + "locked.bsp: The file is in use by another program (locked)\n" +  //
                              failed + "pipe.bsp: Is a named pipe (FIFO), not a regular file\n" +    //
                              failed + "read-only.bsp: Permission denied\n" +                        //
                              failed + "missing.bsp: No such file or directory\n");
}

}  // namespace
}  // namespace zarnik::test
