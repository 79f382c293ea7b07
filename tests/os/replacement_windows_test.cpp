// A rewritten archive's new file on Windows: used through the handle it was
// made with until it takes the old one's place, and refused, with the old
// one left as it is, when the old one changed meanwhile or the new one's
// name or the folder came to name other files. The other program's moves
// are made as Wine lets them be made, as on Linux: a folder is renamed
// while files in it are open, which Windows itself refuses.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/os/platform_file.h"
#include "engine/os/replace_error.h"
#include "engine/os/replacement_file.h"
#include "support/case_name.h"
#include "support/files.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using os::FileAccess;
using os::FileStamp;
using os::OpenFile;

const std::string kOld = "the old archive";
const std::string kNew = "the new archive, which is longer";

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Identity {
  DWORD volume;
  DWORD high;
  DWORD low;
  bool operator==(const Identity&) const = default;
};

Identity IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  EXPECT_TRUE(::GetFileInformationByHandle(handle, &info));
  return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

Identity IdentityOf(const fs::path& path) {
  const HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  EXPECT_NE(handle, INVALID_HANDLE_VALUE) << path;
  const Identity identity = IdentityOf(handle);
  ::CloseHandle(handle);
  return identity;
}

// The name the new file is made under, from the old one's number.
std::string TemporaryName(const OpenFile& original) {
  const Identity identity = IdentityOf(original.handle());
  char number[17];
  std::snprintf(number, sizeof number, "%08lx%08lx", identity.high, identity.low);
  return ".zarnik-" + std::string(number);
}

void Move(const fs::path& from, const fs::path& to) {
  ASSERT_TRUE(::MoveFileExW(from.c_str(), to.c_str(), 0)) << "error " << ::GetLastError();
}

TEST(WindowsReplacement, TheFileWrittenThroughTheKeptHandleTakesTheOldOnesPlace) {
  const TempDir dir;
  const fs::path target = dir / "pack.pk3";
  WriteFile(target, kOld);
  std::optional<Identity> written;
  {
    OpenFile original(target, FileAccess::ReadWrite);
    const FileStamp when_read = original.Stamp();
    const std::string temporary = TemporaryName(original);
    os::ReplacementFile replacement(target, original);
    EXPECT_EQ(replacement.temporary().filename(), temporary);
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{temporary, "pack.pk3"}));
    replacement.file().WriteAt(kNew, 0);
    written = IdentityOf(replacement.file().handle());
    replacement.Replace(original, when_read);
  }
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(IdentityOf(target), *written);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"pack.pk3"});
}

// A rewrite under way: the old archive lies in `packs`, and `moved` is
// where a case moves that folder to.
struct Rewrite {
  fs::path packs;
  fs::path moved;
  OpenFile* original;     // open while the rewrite lasts
  std::string temporary;  // the new file's name
};

struct RefusedCase {
  std::string name;
  std::function<void(Rewrite&)> arrange;  // after the new file is written, before it replaces the old one
  std::function<std::string(const Rewrite&)> reason;
  std::function<void(const Rewrite&)> check;  // once both files are closed
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }

class RefusedReplacement : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedReplacement, LeavesTheOldArchiveAndWhatIsNotItsOwn) {
  const RefusedCase& c = GetParam();
  const TempDir dir;
  fs::create_directory(dir / "packs");
  const fs::path target = dir / "packs" / "pack.pk3";
  WriteFile(target, kOld);
  std::optional<Rewrite> rewrite;
  {
    OpenFile original(target, FileAccess::ReadWrite);
    const FileStamp when_read = original.Stamp();
    rewrite.emplace(Rewrite{dir / "packs", dir / "moved", &original, TemporaryName(original)});
    os::ReplacementFile replacement(target, original);
    replacement.file().WriteAt(kNew, 0);
    c.arrange(*rewrite);
    try {
      replacement.Replace(original, when_read);
      ADD_FAILURE() << "replaced";
    } catch (const os::ReplaceError& error) {
      EXPECT_EQ(error.path(), target);
      EXPECT_EQ(error.reason(), c.reason(*rewrite));
    }
  }
  c.check(*rewrite);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedReplacement,
    testing::ValuesIn(std::vector<RefusedCase>{
        {"OldArchiveGrew", [](Rewrite& s) { s.original->WriteAt(std::string_view("!"), kOld.size()); },
         [](const Rewrite&) { return std::string("changed while it was being upgraded; it is left as it is"); },
         [](const Rewrite& s) {
           EXPECT_EQ(ReadFile(s.packs / "pack.pk3"), kOld + "!");
           EXPECT_EQ(Listing(s.packs), std::vector<std::string>{"pack.pk3"});
         }},
        {"OldArchiveGotAnotherWriteTime",
         [](Rewrite& s) {
           FILETIME earlier{};
           SYSTEMTIME day{2001, 1, 0, 1, 12, 0, 0, 0};
           ASSERT_TRUE(::SystemTimeToFileTime(&day, &earlier));
           ASSERT_TRUE(::SetFileTime(s.original->handle(), nullptr, nullptr, &earlier));
         },
         [](const Rewrite&) { return std::string("changed while it was being upgraded; it is left as it is"); },
         [](const Rewrite& s) {
           EXPECT_EQ(ReadFile(s.packs / "pack.pk3"), kOld);
           EXPECT_EQ(Listing(s.packs), std::vector<std::string>{"pack.pk3"});
         }},
        {"TemporaryNameTakenOver",
         [](Rewrite& s) {
           Move(s.packs, s.moved);
           fs::create_directory(s.packs);
           WriteFile(s.packs / s.temporary, "someone's file");
         },
         [](const Rewrite& s) {
           return "its new version's name " + s.temporary +
                  " was taken by another file while it was written; it is left as it is";
         },
         [](const Rewrite& s) {
           EXPECT_EQ(ReadFile(s.packs / s.temporary), "someone's file");
           EXPECT_EQ(Listing(s.packs), std::vector<std::string>{s.temporary});
           // The new file went with the folder, where no name is known to
           // be its own any more, and stays.
           EXPECT_EQ(ReadFile(s.moved / "pack.pk3"), kOld);
           EXPECT_EQ(ReadFile(s.moved / s.temporary), kNew);
         }},
    }),
    CaseName());

TEST(WindowsReplacement, NoNewFileIsLeftInAFolderSwappedBeforeItWasMade) {
  const TempDir dir;
  fs::create_directory(dir / "packs");
  const fs::path target = dir / "packs" / "pack.pk3";
  WriteFile(target, kOld);
  {
    OpenFile original(target, FileAccess::ReadWrite);
    Move(dir / "packs", dir / "moved");
    fs::create_directory(dir / "packs");
    WriteFile(target, "another archive");
    try {
      const os::ReplacementFile replacement(target, original);
      ADD_FAILURE() << "made " << replacement.temporary();
    } catch (const os::ReplaceError& error) {
      EXPECT_EQ(error.reason(),
                "it or its folder was moved or replaced while it was being upgraded; it is left as it is");
    }
  }
  EXPECT_EQ(ReadFile(target), "another archive");
  EXPECT_EQ(Listing(dir / "packs"), std::vector<std::string>{"pack.pk3"});
  EXPECT_EQ(ReadFile(dir / "moved" / "pack.pk3"), kOld);
  EXPECT_EQ(Listing(dir / "moved"), std::vector<std::string>{"pack.pk3"});
}

}  // namespace
}  // namespace zarnik::test
