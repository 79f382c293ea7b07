/*
 * Runs the engine's upgrade, revert and header reading on real files in a temporary folder, and
 * defines the map bytes and helpers that upgrade_cases.h declares for the platform files too. A
 * table row supplies a function that creates the file, the expected outcome as text and a check of
 * what is left on disk. The two TEST_P bodies arrange the file, make the call through
 * RunAsCaseSays, compare the text and then run the check. The plain TESTs cover what a row cannot
 * express, such as repeated calls, write times and error messages.
 */
#include "engine/upgrade/upgrade_file.h"

#include <gtest/gtest.h>

#include "engine/bsp/signature.h"
#include "engine/os/file_error.h"
#include "engine/os/path_text.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/map_bytes.h"
#include "upgrade/upgrade_cases.h"

namespace zarnik::test {

namespace fs = std::filesystem;

using namespace std::string_literals;

// Binary bytes, line ends and a DOS end-of-file mark, so that any text-mode
// translation on the way would show.
const std::string kMap46 = "IBSP.\0\0\0\x11\xff\r\n\x1a\n"s;
// Differs from kMap46 in the fifth byte alone: '.' is 46 and '/' is 47. The s suffix keeps the
// zero bytes, which a plain literal would end at, giving 14 bytes in all. The extern declarations
// in upgrade_cases.h are what make these constants visible to other files, as a namespace-scope
// const is otherwise local to its own.
const std::string kMap47 = "IBSP/\0\0\0\x11\xff\r\n\x1a\n"s;

std::string Refused(std::error_code reason) { return "error: " + reason.default_error_condition().message(); }
// Goes through the same text as a caught error, so a row can name a std::errc and still match a
// system's own code for it.
std::string Refused(std::errc reason) { return Refused(std::make_error_code(reason)); }

// The returned function runs later, inside the test, so it holds copies of both strings. The name
// goes through PathFromText because on Windows a path built from a narrow string is read in the
// system's code page, not as UTF-8.
Arrange FileHolding(std::string bytes, std::string utf8_name) {
  return [=](const TempDir& dir) {
    const fs::path path = dir / os::PathFromText(utf8_name);
    WriteFile(path, bytes);
    return path;
  };
}

Check Holds(std::string bytes) {
  return [=](const fs::path& path) {
    // ASSERT leaves this lambda only, which is enough to keep ReadFile from running on something
    // that is not a regular file.
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(ReadFile(path), bytes);
  };
}

Check HasType(fs::file_type type) {
  // symlink_status does not follow a link, and for a missing path it returns not_found instead of
  // throwing, so the same check serves for files that must not have been created.
  return [=](const fs::path& path) { EXPECT_EQ(fs::symlink_status(path).type(), type); };
}

namespace {

// What a call did, as text, so that a result from a child process compares
// the same way as one from this process.
std::string Attempt(const fs::path& path) {
  try {
    return upgrade::UpgradeFile(path) == upgrade::UpgradeOutcome::Upgraded ? "Upgraded" : "Unchanged";
  } catch (const os::FileError& error) {
    // This text equals no row's expected value, so an error that carries the wrong path fails the
    // case even when its code is right.
    if (error.path() != path) return "error for another path: " + os::PathText(error.path());
    return Refused(error.code());
  }
}

// 4294971392 bytes, so offsets near the end do not fit in 32 bits. The 4 is widened before the
// shift, which would overflow a 32-bit int.
constexpr std::uintmax_t kOver4GiB = (std::uintmax_t{4} << 30) + 4096;

fs::path MakeSparseMap(const TempDir& dir) {
  const fs::path path = dir / "huge.bsp";
  WriteSparseFile(path, "IBSP.", kOver4GiB);
  return path;
}

void CheckSparseMapUpgraded(const fs::path& path) {
  EXPECT_EQ(fs::file_size(path), kOver4GiB);
  // The signature's last byte has changed and the three after it still read as zero; the next
  // check looks past the 4 GiB mark, at the last four bytes.
  EXPECT_EQ(ReadFileAt(path, 0, 8), "IBSP/\0\0\0"s);
  EXPECT_EQ(ReadFileAt(path, kOver4GiB - 4, 4), "tail");
}

#ifdef _WIN32
// Well past MAX_PATH (260), which Windows refuses unless the engine uses the
// long form of the path (Wine itself has no such limit).
constexpr std::size_t kLongPathLength = 1000;
#else
// Near the system's limit of 4096 bytes.
constexpr std::size_t kLongPathLength = 4000;
#endif

// Gives a path of exactly kLongPathLength units. Each pass adds 251, a separator and 250 letters,
// and stops with at least 6 and at most 256 left. With a limit of 4000 and a folder of 3744, the
// name is 251 letters and ".bsp", 255 in all, and the separator makes 4000.
fs::path MakeLongPath(const TempDir& dir) {
  // In names of the longest length most file systems allow.
  fs::path folder = dir.path();
  while (folder.native().size() + 256 < kLongPathLength) folder /= std::string(250, 'd');
  fs::create_directories(folder);
  const fs::path path = folder / (std::string(kLongPathLength - folder.native().size() - 5, 'm') + ".bsp");
  WriteFile(path, kMap46);
  return path;
}

}  // namespace

// Also runs the rows that platform files add to this suite. The check comes after the call and in
// this process, so its failures count for the test.
TEST_P(UpgradeFileTest, GivesOutcomeAndLeavesFileAsExpected) {
  const EngineCase& c = GetParam();
  const TempDir dir;
  const fs::path path = c.arrange(dir);
  const std::string result = RunAsCaseSays(c, [&] { return Attempt(path); });
  EXPECT_EQ(result, c.expected);
  c.check(path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeFileTest,
    testing::ValuesIn(std::vector<EngineCase>{
        {"Version46Map", FileHolding(kMap46), "Upgraded", Holds(kMap47)},
        {"Version47Map", FileHolding(kMap47), "Unchanged", Holds(kMap47)},
        {"Version47HoldingOldSignatureInside", FileHolding("IBSP/..IBSP.."), "Unchanged", Holds("IBSP/..IBSP..")},
        {"Version46HoldingOldSignatureInside", FileHolding("IBSP...IBSP."), "Upgraded", Holds("IBSP/..IBSP.")},
        {"LowerCaseMagic", FileHolding("ibsp.map"), "Unchanged", Holds("ibsp.map")},
        {"OldSignatureNotAtStart", FileHolding(" IBSP."), "Unchanged", Holds(" IBSP.")},
        {"ExactlyFiveBytes", FileHolding("IBSP."), "Upgraded", Holds("IBSP/")},
        {"FewerThanFiveBytes", FileHolding("IBSP"), "Unchanged", Holds("IBSP")},
        {"Empty", FileHolding(""), "Unchanged", Holds("")},
        {"MissingFileIsNotCreated", [](const TempDir& d) { return d / "missing.bsp"; },
         Refused(std::errc::no_such_file_or_directory), HasType(fs::file_type::not_found)},
        {"MissingFolder", [](const TempDir& d) { return d / "nowhere" / "map.bsp"; },
         Refused(std::errc::no_such_file_or_directory), HasType(fs::file_type::not_found)},
        {"Folder",
         [](const TempDir& d) {
           fs::create_directory(d / "maps.bsp");
           return d / "maps.bsp";
         },
         Refused(std::errc::is_a_directory), HasType(fs::file_type::directory)},
        {"Over4GiB", MakeSparseMap, "Upgraded", CheckSparseMapUpgraded},
        {"UnicodeName", FileHolding(kMap46, "карта 地図 ünïcødé.bsp"), "Upgraded", Holds(kMap47)},
        {"LongPath", MakeLongPath, "Upgraded", Holds(kMap47)},
    }),
    CaseName());

// The first call leaves '/' where it found '.', so the second no longer sees a version-46
// signature and must report that.
TEST(UpgradeFile, SecondUpgradeFindsNothingToDo) {
  const TempDir dir;
  const fs::path path = dir / "map.bsp";
  WriteFile(path, kMap46);
  EXPECT_EQ(upgrade::UpgradeFile(path), upgrade::UpgradeOutcome::Upgraded);
  EXPECT_EQ(upgrade::UpgradeFile(path), upgrade::UpgradeOutcome::Unchanged);
  EXPECT_EQ(ReadFile(path), kMap47);
}

TEST(UpgradeFile, OnlyTheFullStopAfterTheMagicIsUpgraded) {
  const TempDir dir;
  const fs::path path = dir / "map.bsp";
  // Tries each value the version byte can have, on a freshly written file. For 46 the expected
  // bytes become "IBSP/rest"; for 47, 48 and the others the file must read back exactly as
  // written.
  for (int value = 0; value < 256; ++value) {
    std::string bytes = "IBSP?rest";
    bytes[bsp::kVersionOffset] = static_cast<char>(value);
    WriteFile(path, bytes);
    const bool old_version = value == '.';
    EXPECT_EQ(upgrade::UpgradeFile(path),
              old_version ? upgrade::UpgradeOutcome::Upgraded : upgrade::UpgradeOutcome::Unchanged)
        << value;
    if (old_version) bytes[bsp::kVersionOffset] = '/';
    EXPECT_EQ(ReadFile(path), bytes) << value;
  }
}

TEST(UpgradeFile, UnchangedFileIsNotWrittenTo) {
  const TempDir dir;
  const fs::path path = dir / "map.bsp";
  WriteFile(path, kMap47);
  // Set back a day so that a write would show even where the file system keeps coarse times.
  const auto old_time = fs::last_write_time(path) - std::chrono::hours(24);
  fs::last_write_time(path, old_time);
  EXPECT_EQ(upgrade::UpgradeFile(path), upgrade::UpgradeOutcome::Unchanged);
  EXPECT_EQ(fs::last_write_time(path), old_time);
}

TEST(UpgradeFile, ErrorNamesTheFileAndTheSystemsReason) {
  const TempDir dir;
  const fs::path path = dir / "missing.bsp";
  try {
    upgrade::UpgradeFile(path);
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    // Compared with a condition and not a raw code, so that Windows' own error numbers match as
    // well.
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(std::string(error.what()), os::PathText(path) + ": " + error.code().message());
  }
}

const std::string kQuake3 = MapBytes("IBSP", 46, 17);
const std::string kUpgraded = MapBytes("IBSP", 47, 17);

// Turns the result into the words the ChangeCase rows use. The last return is reached only for a
// value outside the three listed, and its text matches no row.
std::string ChangeAttempt(const fs::path& path, upgrade::VersionChange change, upgrade::ChangeMode mode) {
  try {
    switch (upgrade::ChangeMapVersion(path, change, mode)) {
      case upgrade::ChangeResult::Changed: return "Changed";
      case upgrade::ChangeResult::AlreadyDone: return "AlreadyDone";
      case upgrade::ChangeResult::NotApplicable: return "NotApplicable";
    }
    return "no result";
  } catch (const os::FileError& error) {
    return Refused(error.code());
  }
}

TEST_P(ChangeMapVersionTest, GivesResultAndLeavesFileAsExpected) {
  const ChangeCase& c = GetParam();
  const TempDir dir;
  const fs::path path = c.arrange(dir);
  EXPECT_EQ(RunAsCaseSays(c, [&] { return ChangeAttempt(path, c.change, c.mode); }), c.expected);
  c.check(path);
}

namespace {

constexpr auto kUpgrade = upgrade::VersionChange::Upgrade;
constexpr auto kRevert = upgrade::VersionChange::Revert;
constexpr auto kWrite = upgrade::ChangeMode::Write;
constexpr auto kDryRun = upgrade::ChangeMode::DryRun;
const std::string kQuakeLive = QuakeLiveMapBytes();

// A dry run reports what a write would, and the file keeps its bytes. Reverting asks for more than
// the version byte: "IBSP/" alone and the Quake Live map are both NotApplicable and stay
// untouched, while kUpgraded goes back to kQuake3 byte for byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeMapVersionTest,
    testing::ValuesIn(std::vector<ChangeCase>{
        {"UpgradeVersion46", FileHolding(kQuake3), kUpgrade, kWrite, "Changed", Holds(kUpgraded)},
        {"UpgradeVersion47", FileHolding(kUpgraded), kUpgrade, kWrite, "AlreadyDone", Holds(kUpgraded)},
        {"UpgradeOther", FileHolding("IBSP"), kUpgrade, kWrite, "NotApplicable", Holds("IBSP")},
        {"DryRunUpgrade", FileHolding(kQuake3), kUpgrade, kDryRun, "Changed", Holds(kQuake3)},
        {"RevertUpgraded", FileHolding(kUpgraded), kRevert, kWrite, "Changed", Holds(kQuake3)},
        {"RevertVersion46", FileHolding(kQuake3), kRevert, kWrite, "AlreadyDone", Holds(kQuake3)},
        {"RevertQuakeLive", FileHolding(kQuakeLive), kRevert, kWrite, "NotApplicable", Holds(kQuakeLive)},
        {"RevertBareSignature", FileHolding("IBSP/"), kRevert, kWrite, "NotApplicable", Holds("IBSP/")},
        {"DryRunRevert", FileHolding(kUpgraded), kRevert, kDryRun, "Changed", Holds(kUpgraded)},
        {"MissingFileIsNotLookedAtReadOnly", [](const TempDir& d) { return d / "missing.bsp"; }, kUpgrade, kWrite,
         Refused(std::errc::no_such_file_or_directory), HasType(fs::file_type::not_found)},
    }),
    CaseName());

TEST(ReadMapHeader, ReadsTheFileWithoutWritingIt) {
  const TempDir dir;
  const std::filesystem::path path = dir / "map.bsp";
  WriteFile(path, MapBytes("IBSP", 46, 17));
  const auto old_time = std::filesystem::last_write_time(path) - std::chrono::hours(24);
  // Backdated as above, so that reading the header would be caught if it touched the file.
  std::filesystem::last_write_time(path, old_time);
  const bsp::MapHeader header = upgrade::ReadMapHeader(path);
  EXPECT_EQ(header.format, bsp::MapFormat::Ibsp);
  EXPECT_EQ(header.lump_count, 17);
  // An empty text here means that no damage was found.
  EXPECT_EQ(header.damage, "");
  EXPECT_EQ(std::filesystem::last_write_time(path), old_time);
  EXPECT_THROW(upgrade::ReadMapHeader(dir / "missing.bsp"), os::FileError);
}

}  // namespace

}  // namespace zarnik::test
