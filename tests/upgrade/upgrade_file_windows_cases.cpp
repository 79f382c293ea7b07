// The engine's cases for what only Windows has: device names in every
// folder, the device namespace, share modes and the read-only attribute.

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/os/file_error.h"
#include "engine/os/platform_file.h"
#include "engine/os/windows_error.h"
#include "engine/upgrade/upgrade_file.h"
#include "support/case_name.h"
#include "upgrade/upgrade_cases.h"

namespace zarnik::test {

namespace fs = std::filesystem;

// Both overloads run the step directly in the test's own process and return its string unchanged;
// the case only selects the overload.
std::string RunAsCaseSays(const EngineCase&, const std::function<std::string()>& step) { return step(); }
std::string RunAsCaseSays(const ChangeCase&, const std::function<std::string()>& step) { return step(); }

namespace {

Arrange Named(std::string name) {
  // The lambda copies the name because it runs after this function has returned. It joins the path
  // and creates nothing, so a refused name must leave the folder empty.
  return [=](const TempDir& dir) { return dir / name; };
}

// Nothing was made or opened under the device's name.
void FolderStaysEmpty(const fs::path& path) { EXPECT_TRUE(fs::is_empty(path.parent_path())); }

fs::path DevicePathToMap(const TempDir& dir) {
  // The map really exists, so an upgrade that followed the device path would change it and fail
  // the check afterwards.
  WriteFile(dir / "map.bsp", kMap46);
  return L"\\\\.\\" + (dir / "map.bsp").native();
}

void MapBehindDevicePathUntouched(const fs::path& path) { Holds(kMap46)(path.native().substr(4)); }

// Root is refused nothing, under Wine too, so there the build's test set-up
// provides a map that the file system itself keeps from being written.
fs::path ReadOnlyMap(const TempDir& dir) {
  // This file lies outside the test's folder and has to hold the bytes of kMap46, since callers
  // compare its content and size with them.
  if (const char* fixtures = std::getenv("ZARNIK_FIXTURES")) return fs::path(fixtures) / "immutable.bsp";
  const fs::path path = FileHolding(kMap46)(dir);
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  return path;
}

// A device name counts in any letter case and whatever follows its first dot, even with a space
// before it, so "Aux.map.bsp" is refused as AUX. The near misses are ordinary files: COM10 has two
// digits, while CONSOLE and nul_map merely begin with a device name.
INSTANTIATE_TEST_SUITE_P(
    Windows, UpgradeFileTest,
    testing::ValuesIn(std::vector<EngineCase>{
        {"Con", Named("CON"), Refused(os::WindowsError(ERROR_BAD_DEVICE)), FolderStaysEmpty},
        {"NulWithExtension", Named("nul.bsp"), Refused(os::WindowsError(ERROR_BAD_DEVICE)), FolderStaysEmpty},
        {"AuxWithTwoExtensions", Named("Aux.map.bsp"), Refused(os::WindowsError(ERROR_BAD_DEVICE)), FolderStaysEmpty},
        {"PrnWithSpaceBeforeExtension", Named("prn .bsp"), Refused(os::WindowsError(ERROR_BAD_DEVICE)),
         FolderStaysEmpty},
        {"Com1", Named("COM1.bsp"), Refused(os::WindowsError(ERROR_BAD_DEVICE)), FolderStaysEmpty},
        {"Lpt9", Named("lpt9"), Refused(os::WindowsError(ERROR_BAD_DEVICE)), FolderStaysEmpty},
        {"Com10IsAFile", FileHolding(kMap46, "COM10.bsp"), "Upgraded", Holds(kMap47)},
        {"ConsoleIsAFile", FileHolding(kMap46, "CONSOLE.bsp"), "Upgraded", Holds(kMap47)},
        {"NulPrefixIsAFile", FileHolding(kMap46, "nul_map.bsp"), "Upgraded", Holds(kMap47)},
        {"DevicePath", DevicePathToMap, Refused(os::WindowsError(ERROR_BAD_DEVICE)), MapBehindDevicePathUntouched},
        {"ForwardSlashes",
         [](const TempDir& dir) {
           WriteFile(dir / "map.bsp", kMap46);
           // Gives a path such as C:/folder/./map.bsp, whose "." component has to resolve to the
           // same map.
           return fs::path(dir.path().generic_wstring() + L"/./map.bsp");
         },
         "Upgraded", Holds(kMap47)},
        {"ReadOnly", ReadOnlyMap, Refused(std::errc::permission_denied), Holds(kMap46)},
    }),
    CaseName());

// Another program's handle that shares nothing, as an editor or the game
// may hold a map.
class HeldFile {
 public:
  // The share mode of 0 makes Windows refuse other opens of the file with a sharing violation
  // until this handle is closed.
  explicit HeldFile(const fs::path& path)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
  }
  ~HeldFile() { Release(); }
  // A copy would close the same handle a second time.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  void Release() {
    // The member is reset before the handle is closed, so the destructor does nothing after an
    // explicit Release.
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

 private:
  HANDLE handle_;
};

TEST(UpgradeFileOnWindows, FileHeldByAnotherProgramFailsAfterTheWaitAsASharingViolation) {
  const TempDir dir;
  WriteFile(dir / "map.bsp", kMap46);
  HeldFile held(dir / "map.bsp");
  try {
    upgrade::UpgradeFile(dir / "map.bsp");
    ADD_FAILURE() << "no error";
  } catch (const os::FileError& error) {
    EXPECT_EQ(error.code(), os::WindowsError(ERROR_SHARING_VIOLATION));
  }
  // The handle has to go first, or reading the map back would meet the same sharing violation.
  held.Release();
  EXPECT_EQ(ReadFile(dir / "map.bsp"), kMap46);
}

TEST(UpgradeFileOnWindows, FileLetGoWhileWaitingIsUpgraded) {
  const TempDir dir;
  WriteFile(dir / "map.bsp", kMap46);
  HeldFile held(dir / "map.bsp");
  // The upgrade starts while the file is still held and can succeed only if it keeps trying for
  // longer than these 500 milliseconds.
  std::thread release([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    held.Release();
  });
  EXPECT_EQ(upgrade::UpgradeFile(dir / "map.bsp"), upgrade::UpgradeOutcome::Upgraded);
  // The thread uses held by reference, so it must finish before held is destroyed.
  release.join();
  EXPECT_EQ(ReadFile(dir / "map.bsp"), kMap47);
}

TEST(PlatformFileOnWindows, RefusedWriteIsToldApart) {
  const TempDir dir;
  const fs::path map = ReadOnlyMap(dir);
  try {
    os::OpenFile file(map, os::FileAccess::ReadWrite);
    ADD_FAILURE() << "opened for writing";
  } catch (const os::FileError& error) {
    EXPECT_TRUE(os::IsWriteRefusal(error.code())) << error.what();
  }
  // A missing file or one in use is a different failure from a refused write, and must not be
  // reported as one.
  EXPECT_FALSE(os::IsWriteRefusal(os::WindowsError(ERROR_FILE_NOT_FOUND)));
  EXPECT_FALSE(os::IsWriteRefusal(os::WindowsError(ERROR_SHARING_VIOLATION)));
  os::OpenFile file(map, os::FileAccess::ReadOnly);
  EXPECT_EQ(file.Size(), kMap46.size());
}

TEST(UpgradeFileOnWindows, SystemErrorsKeepTheirPortableMeaning) {
  const std::string text = os::WindowsError(ERROR_FILE_NOT_FOUND).message();
  EXPECT_FALSE(text.empty());
  // Windows ends its own message texts with a line break, which must not reach the caller.
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(os::WindowsError(ERROR_FILE_NOT_FOUND), std::errc::no_such_file_or_directory);
  EXPECT_EQ(os::WindowsError(ERROR_ACCESS_DENIED), std::errc::permission_denied);
}

}  // namespace
}  // namespace zarnik::test
