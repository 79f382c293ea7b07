// The engine's cases for what only POSIX systems have: pipes, sockets,
// devices under /dev, access rights that root does not feel, and the two
// kinds of lock that other programs take.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/os/file_error.h"
#include "engine/os/platform_file.h"
#include "engine/upgrade/upgrade_file.h"
#include "support/case_name.h"
#include "support/lock_holder.h"
#include "support/processes.h"
#include "upgrade/upgrade_cases.h"

namespace zarnik::test {

namespace fs = std::filesystem;

// Both branches hand back the step's own string, so the caller compares one text whichever user
// ran the call. Only the step changes user: arranging and checking happen outside it, with the
// test's own rights.
std::string RunAsCaseSays(const EngineCase& c, const std::function<std::string()>& step) {
  return c.unprivileged ? RunUnprivileged(step) : step();
}

// EngineCase and ChangeCase share no base type, hence a second overload; the two must treat the
// flag alike.
std::string RunAsCaseSays(const ChangeCase& c, const std::function<std::string()>& step) {
  return c.unprivileged ? RunUnprivileged(step) : step();
}

namespace {

// The file is written first, while the folder still has its first rights. The folder then becomes
// 0711, so another user can reach the file by name but neither list the folder nor create anything
// in it, and the file becomes 0444. The cases using this set unprivileged, since root could write
// the file regardless.
Arrange ReadOnlyFileHolding(std::string bytes) {
  return [=](const TempDir& dir) {
    const fs::path file = FileHolding(bytes)(dir);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return file;
  };
}

// bind creates the socket's entry in the folder and closing the descriptor does not remove it, so
// the path still names a socket when the engine is called. The address starts zeroed and at most
// size - 1 bytes are copied, which keeps sun_path terminated.
fs::path MakeSocket(const TempDir& dir) {
  const fs::path path = dir / "socket.bsp";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  return path;
}

// These rows run through the TEST_P in upgrade_file_test.cpp, which gtest joins to them by suite.
// gtest builds the table in InitGoogleTest, after static initialisation, so kMap46 and kMap47 from
// that other file are ready by then.
INSTANTIATE_TEST_SUITE_P(Posix, UpgradeFileTest,
                         testing::ValuesIn(std::vector<EngineCase>{
                             {"NamedPipeDoesNotBlock",
                              [](const TempDir& d) {
                                ::mkfifo((d / "pipe.bsp").c_str(), 0666);
                                // Nothing has the other end open, so an ordinary blocking open for
                                // reading would hang the test here.
                                return d / "pipe.bsp";
                              },
                              Refused(os::ZarnikError::NamedPipe), HasType(fs::file_type::fifo)},
                             {"Socket", MakeSocket, Refused(os::ZarnikError::Socket), HasType(fs::file_type::socket)},
                             {"Device", [](const TempDir&) { return fs::path("/dev/null"); },
                              Refused(os::ZarnikError::CharacterDevice), HasType(fs::file_type::character)},
                             {"ReadOnlyVersion46Map", ReadOnlyFileHolding(kMap46),
                              Refused(std::errc::permission_denied), Holds(kMap46), true},
                             {"ReadOnlyVersion47Map", ReadOnlyFileHolding(kMap47),
                              Refused(std::errc::permission_denied), Holds(kMap47), true},
                         }),
                         CaseName());

// Where writing is refused, a file that needs no change is looked at
// read-only; one that needs it fails with the refusal, in a dry run too.
INSTANTIATE_TEST_SUITE_P(
    Posix, ChangeMapVersionTest,
    testing::ValuesIn(std::vector<ChangeCase>{
        {"ReadOnlyVersion47IsAlreadyDone", ReadOnlyFileHolding(kUpgraded), upgrade::VersionChange::Upgrade,
         upgrade::ChangeMode::Write, "AlreadyDone", Holds(kUpgraded), true},
        {"ReadOnlyOtherIsNotApplicable", ReadOnlyFileHolding("text"), upgrade::VersionChange::Upgrade,
         upgrade::ChangeMode::Write, "NotApplicable", Holds("text"), true},
        {"ReadOnlyVersion46FailsWithTheRefusal", ReadOnlyFileHolding(kQuake3), upgrade::VersionChange::Upgrade,
         upgrade::ChangeMode::Write, Refused(std::errc::permission_denied), Holds(kQuake3), true},
        {"ReadOnlyVersion46FailsInADryRunToo", ReadOnlyFileHolding(kQuake3), upgrade::VersionChange::Upgrade,
         upgrade::ChangeMode::DryRun, Refused(std::errc::permission_denied), Holds(kQuake3), true},
        {"ReadOnlyUpgradedFailsToRevert", ReadOnlyFileHolding(kUpgraded), upgrade::VersionChange::Revert,
         upgrade::ChangeMode::Write, Refused(std::errc::permission_denied), Holds(kUpgraded), true},
    }),
    CaseName());

class HeldByAnotherProgram : public testing::TestWithParam<LockCase> {};

// The main thread sits inside UpgradeFile while the second thread lets go of the lock after 500
// ms. That delay has to stay below kLockWait, or the call would give up before the release.
TEST_P(HeldByAnotherProgram, LetGoDuringTheWaitIsUpgraded) {
  const TempDir dir;
  const fs::path map = dir / "map.bsp";
  WriteFile(map, kMap46);
  LockHolder other_program(map, GetParam().kind);
  std::jthread release([&other_program] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    other_program.Release();
  });
  EXPECT_EQ(upgrade::UpgradeFile(map), upgrade::UpgradeOutcome::Upgraded);
  // Joined here so that Release has returned before the result is read.
  release.join();
  EXPECT_EQ(ReadFile(map), kMap47);
}

// The bound is kLockWait; the margin above it is wide, for a loaded machine.
TEST_P(HeldByAnotherProgram, HeldPastTheWaitFailsAsLockedOnceTheWaitIsOver) {
  const TempDir dir;
  const fs::path map = dir / "map.bsp";
  WriteFile(map, kMap46);
  // Held until the end of the test, so the call can end only by giving up. The clock starts after
  // the lock is taken and therefore measures the call alone.
  const LockHolder other_program(map, GetParam().kind);
  const auto start = std::chrono::steady_clock::now();
  try {
    upgrade::UpgradeFile(map);
    // Does not return, unlike FAIL, so the checks on time and content below still run.
    ADD_FAILURE() << "upgraded a map that another program holds locked";
  } catch (const os::FileError& error) {
    EXPECT_EQ(error.code(), make_error_code(os::ZarnikError::Locked));
    EXPECT_EQ(error.what(), map.string() + ": The file is in use by another program (locked)");
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, os::kLockWait);
  EXPECT_LT(waited, os::kLockWait * 6);
  EXPECT_EQ(ReadFile(map), kMap46);
}

INSTANTIATE_TEST_SUITE_P(Posix, HeldByAnotherProgram, testing::ValuesIn(EveryLockKind()), CaseName());

}  // namespace
}  // namespace zarnik::test
