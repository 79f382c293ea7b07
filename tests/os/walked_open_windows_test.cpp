// A file found in a walk is opened only when it lies below the walked
// folder without a link or junction on the way; one named directly is
// opened through its links. On the test set-up's tree with links to folders
// (see tests/support/wine_fixtures.sh), which Wine shows as junctions.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/os/file_error.h"
#include "engine/os/platform_file.h"
#include "engine/os/windows_error.h"
#include "support/case_name.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using os::FileAccess;
using os::FileLocation;
using os::OpenFile;

fs::path Linked() {
  const char* fixtures = std::getenv("ZARNIK_FIXTURES");
  return fixtures != nullptr ? fs::path(fixtures) / "linked" : fs::path();
}

struct WalkedOpenCase {
  std::string name;
  fs::path file;  // below linked/
  fs::path root;  // below linked/; empty: named directly
  std::error_code refusal;
};

std::ostream& operator<<(std::ostream& out, const WalkedOpenCase& c) { return out << c.name; }

class WalkedOpen : public testing::TestWithParam<WalkedOpenCase> {};

TEST_P(WalkedOpen, FollowsNoLinkBelowTheRoot) {
  const WalkedOpenCase& c = GetParam();
  ASSERT_FALSE(Linked().empty()) << "ZARNIK_FIXTURES is not set";
  // Named as a walk names what it finds, with the system's separator.
  const fs::path file = Linked() / fs::path(c.file).make_preferred();
  const FileLocation location(file, c.root.empty() ? fs::path() : Linked() / fs::path(c.root).make_preferred());
  for (const FileAccess access : {FileAccess::ReadOnly, FileAccess::ReadWrite}) {
    try {
      OpenFile opened(location, access);
      char head[5] = {};
      EXPECT_EQ(opened.ReadAt(head, 0), sizeof head);
      // Of either version: zarnik-cli's test of a walk upgrades the same
      // tree's maps, before these cases or after them.
      EXPECT_EQ(std::string(head, 4), "IBSP");
      EXPECT_FALSE(c.refusal) << "opened";
    } catch (const os::FileError& error) {
      EXPECT_EQ(error.code(), c.refusal) << error.what();
      EXPECT_EQ(error.path(), file);
    }
  }
}

const std::error_code kLink = os::WindowsError(ERROR_CANT_RESOLVE_FILENAME);

INSTANTIATE_TEST_SUITE_P(Cases, WalkedOpen,
                         testing::ValuesIn(std::vector<WalkedOpenCase>{
                             {"InTheTree", "maps/sub/b.bsp", "maps", {}},
                             {"ThroughAFolderLink", "maps/elsewhere/c.bsp", "maps", kLink},
                             {"ThroughALinkBackUp", "maps/sub/loop/a.bsp", "maps", kLink},
                             {"ThroughALinkDeeperDown", "maps/sub/loop/sub/b.bsp", "maps/sub", kLink},
                             {"RootItselfALink", "maps/elsewhere/c.bsp", "maps/elsewhere", {}},
                             {"NamedDirectlyThroughALink", "maps/elsewhere/c.bsp", "", {}},
                             {"NotBelowTheRoot", "outside/c.bsp", "maps", os::WindowsError(ERROR_INVALID_PARAMETER)},
                         }),
                         CaseName());

}  // namespace
}  // namespace zarnik::test
