/*
 * Checks the in-place upgrade of a map file: which files change, which stay as they are, and which
 * are refused with what error. Each table row arranges a path in a fresh temporary folder, runs
 * the upgrade, compares its outcome as text and then inspects what is left at the path. Rows about
 * permissions run the upgrade as an unprivileged user. Separate tests cover repeated upgrades, all
 * values of the version byte, the file's time, the error's wording and reading the signature
 * alone.
 */
#include "engine/upgrade_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "engine/file_error.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/processes.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using namespace std::string_literals;

// Binary bytes, line ends and a DOS end-of-file mark, so that any text-mode
// translation on the way would show.
const std::string kMap46 = "IBSP.\0\0\0\x11\xff\r\n\x1a\n"s;
// The same bytes but for the fifth, '/' (47) in place of '.' (46). The s suffix keeps the zero
// bytes, where a plain C string would end at the first.
const std::string kMap47 = "IBSP/\0\0\0\x11\xff\r\n\x1a\n"s;

// What a call did, as text, so that a result from a child process compares
// the same way as one from this process.
std::string Attempt(const fs::path& path) {
  try {
    return UpgradeFile(path) == UpgradeOutcome::Upgraded ? "Upgraded" : "Unchanged";
  } catch (const FileError& error) {
    // An error that names some other file gives a text that no row expects, so the row fails.
    if (error.path() != path) return "error for another path: " + error.path().string();
    return "error: " + error.reason();
  }
}

// Builds the same text as Attempt does, so rows compare by the system's message.
std::string Refused(std::error_code reason) { return "error: " + reason.message(); }
// std::errc converts to an error condition, not to an error code, so it needs this step.
std::string Refused(std::errc reason) { return Refused(std::make_error_code(reason)); }

using Arrange = std::function<fs::path(const TempDir&)>;
using Check = std::function<void(const fs::path&)>;

// Writes nothing yet: the returned function holds copies of the bytes and name and makes the file
// once the test has its folder.
Arrange FileHolding(std::string bytes, std::string name = "map.bsp") {
  return [=](const TempDir& dir) {
    WriteFile(dir / name, bytes);
    return dir / name;
  };
}

Arrange ReadOnlyFileHolding(std::string bytes) {
  return [=](const TempDir& dir) {
    const fs::path file = FileHolding(bytes)(dir);
    // Another user needs execute permission on the folder to reach the file at all; without it the
    // refusal would come from the folder, not from the read-only file.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return file;
  };
}

Check Holds(std::string bytes) {
  return [=](const fs::path& path) {
    // ASSERT leaves the function here, so that ReadFile is not tried on something that is no
    // regular file.
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(ReadFile(path), bytes);
  };
}

Check HasType(fs::file_type type) {
  // symlink_status reports a missing path as not_found instead of throwing, which the rows for
  // missing files rely on.
  return [=](const fs::path& path) { EXPECT_EQ(fs::symlink_status(path).type(), type); };
}

// 4,294,971,392 bytes, more than 32 bits can count. The 4 is widened before the shift, which would
// overflow an int.
constexpr std::uintmax_t kOver4GiB = (std::uintmax_t{4} << 30) + 4096;

fs::path MakeSparseMap(const TempDir& dir) {
  const fs::path path = dir / "huge.bsp";
  WriteFile(path, "IBSP.");
  // Growing the file this way fills it with zeros, which file systems with sparse files keep
  // without using the disk space.
  fs::resize_file(path, kOver4GiB);
  // Opening for both in and out keeps the content; out alone would truncate the file.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(kOver4GiB - 4));
  file.write("tail", 4);
  return path;
}

void CheckSparseMapUpgraded(const fs::path& path) {
  EXPECT_EQ(fs::file_size(path), kOver4GiB);
  std::ifstream file(path, std::ios::binary);
  // Filled with '?' so that a short read cannot pass for the expected bytes.
  std::string head(8, '?'), tail(4, '?');
  file.read(head.data(), 8);
  file.seekg(static_cast<std::streamoff>(kOver4GiB - 4));
  file.read(tail.data(), 4);
  EXPECT_EQ(head, "IBSP/\0\0\0"s);
  EXPECT_EQ(tail, "tail");
}

fs::path MakeSocket(const TempDir& dir) {
  const fs::path path = dir / "socket.bsp";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and the copy stops one byte short, so the path always ends in a zero.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  return path;
}

fs::path MakeLongPath(const TempDir& dir) {
  // Near the system's limit of 4096 bytes, in names of the longest length
  // most file systems allow.
  fs::path folder = dir.path();
  while (folder.native().size() + 256 < 4000) folder /= std::string(250, 'd');
  fs::create_directories(folder);
  // Makes the path exactly 4000 bytes: the folder, a slash, the m's and ".bsp". The loop leaves a
  // folder of at least 3744 bytes, and then the name has 251 m's and 4 more bytes, 255 in all, the
  // longest usual name.
  const fs::path path = folder / (std::string(4000 - folder.native().size() - 5, 'm') + ".bsp");
  WriteFile(path, kMap46);
  return path;
}

struct EngineCase {
  std::string name;
  Arrange arrange;
  std::string expected;
  Check check;
  // Needed where permissions decide the result, since root may write to a read-only file.
  bool unprivileged = false;
};

std::ostream& operator<<(std::ostream& out, const EngineCase& c) { return out << c.name; }

class UpgradeFileTest : public testing::TestWithParam<EngineCase> {};

TEST_P(UpgradeFileTest, GivesOutcomeAndLeavesFileAsExpected) {
  const EngineCase& c = GetParam();
  const TempDir dir;
  const fs::path path = c.arrange(dir);
  const std::string result = c.unprivileged ? test::RunUnprivileged([&] { return Attempt(path); }) : Attempt(path);
  EXPECT_EQ(result, c.expected);
  // Runs after a refusal too, to show that a failed upgrade left the path as it was.
  c.check(path);
}

// A read-only version 47 map is refused although it needs no change, so write permission is
// required either way. The rows with a second signature inside show that only the one at the start
// counts.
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
        {"NamedPipeDoesNotBlock",
         [](const TempDir& d) {
           ::mkfifo((d / "pipe.bsp").c_str(), 0666);
           // Nothing holds the pipe's other end, so an open for reading alone would wait for ever
           // and hang the test.
           return d / "pipe.bsp";
         },
         Refused(ZarnikError::NamedPipe), HasType(fs::file_type::fifo)},
        {"Socket", MakeSocket, Refused(ZarnikError::Socket), HasType(fs::file_type::socket)},
        {"Device", [](const TempDir&) { return fs::path("/dev/null"); }, Refused(ZarnikError::CharacterDevice),
         HasType(fs::file_type::character)},
        {"ReadOnlyVersion46Map", ReadOnlyFileHolding(kMap46), Refused(std::errc::permission_denied), Holds(kMap46),
         true},
        {"ReadOnlyVersion47Map", ReadOnlyFileHolding(kMap47), Refused(std::errc::permission_denied), Holds(kMap47),
         true},
        {"Over4GiB", MakeSparseMap, "Upgraded", CheckSparseMapUpgraded},
        {"UnicodeName", FileHolding(kMap46, "карта 地図 ünïcødé.bsp"), "Upgraded", Holds(kMap47)},
        {"LongPath", MakeLongPath, "Upgraded", Holds(kMap47)},
    }),
    test::CaseName());

TEST(UpgradeFile, SecondUpgradeFindsNothingToDo) {
  const TempDir dir;
  const fs::path path = dir / "map.bsp";
  WriteFile(path, kMap46);
  EXPECT_EQ(UpgradeFile(path), UpgradeOutcome::Upgraded);
  EXPECT_EQ(UpgradeFile(path), UpgradeOutcome::Unchanged);
  EXPECT_EQ(ReadFile(path), kMap47);
}

TEST(UpgradeFile, OnlyTheFullStopAfterTheMagicIsUpgraded) {
  const TempDir dir;
  const fs::path path = dir / "map.bsp";
  for (int value = 0; value < 256; ++value) {
    std::string bytes = "IBSP?rest";
    // Values above 127 may turn negative as a char, so the test below compares the int.
    bytes[kVersionOffset] = static_cast<char>(value);
    WriteFile(path, bytes);
    const bool old_version = value == '.';
    EXPECT_EQ(UpgradeFile(path), old_version ? UpgradeOutcome::Upgraded : UpgradeOutcome::Unchanged) << value;
    if (old_version) bytes[kVersionOffset] = '/';
    EXPECT_EQ(ReadFile(path), bytes) << value;
  }
}

TEST(UpgradeFile, UnchangedFileIsNotWrittenTo) {
  const TempDir dir;
  const fs::path path = dir / "map.bsp";
  WriteFile(path, kMap47);
  // A day back, so that any write would visibly move the time.
  const auto old_time = fs::last_write_time(path) - std::chrono::hours(24);
  fs::last_write_time(path, old_time);
  EXPECT_EQ(UpgradeFile(path), UpgradeOutcome::Unchanged);
  EXPECT_EQ(fs::last_write_time(path), old_time);
}

TEST(UpgradeFile, ErrorNamesTheFileAndTheSystemsReason) {
  const TempDir dir;
  const fs::path path = dir / "missing.bsp";
  try {
    UpgradeFile(path);
    // Without this the test would pass if nothing was thrown.
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(std::string(error.what()), path.string() + ": No such file or directory");
  }
}

TEST(ReadMapSignature, TellsTheVersionWithoutWriting) {
  const TempDir dir;
  const fs::path path = dir / "map.bsp";
  WriteFile(path, kMap46);
  EXPECT_EQ(ReadMapSignature(path), MapSignature::Version46);
  // Reading the signature of an old map must not upgrade it.
  EXPECT_EQ(ReadFile(path), kMap46);
  WriteFile(path, kMap47);
  EXPECT_EQ(ReadMapSignature(path), MapSignature::Version47);
  WriteFile(path, "IBSP");
  EXPECT_EQ(ReadMapSignature(path), MapSignature::Other);
}

}  // namespace
}  // namespace zarnik
