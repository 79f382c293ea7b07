// Upgrade on a map pack through the real Win32 controls: each map inside is
// upgraded, and the status line and the error box tell what came of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/os/path_text.h"
#include "engine/upgrade/map_archive.h"
#include "native_windows.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/map_bytes.h"
#include "support/pack_bytes.h"
#include "ui/form1.h"
#include "ui/status_line_texts.h"
#include "ui/toolkit/work_aside.h"

namespace zarnik::test::win32 {
namespace {

namespace fs = std::filesystem;

HWND Of(const char* name) { return Control("Form1", name); }

std::string Map(int version) { return MapBytes("IBSP", version, 17); }

struct PackCase {
  std::string name;
  std::string pack;  // the pack's bytes
  const char* status;
  std::vector<std::string> in_error_box;  // empty: no error box
  std::vector<std::int64_t> versions_after;
};

std::ostream& operator<<(std::ostream& out, const PackCase& c) { return out << c.name; }

class PackUpgrade : public testing::TestWithParam<PackCase> {
 protected:
  void SetUp() override {
    form_.Show();
    LetEventsRun();
  }
  Form1 form_;
};

TEST_P(PackUpgrade, UpgradesEachMapAndTellsWhatCameOfThePack) {
  const PackCase& c = GetParam();
  const TempDir dir;
  const fs::path pack = dir / L"cartes \u00e9t\u00e9.PK3";
  WriteFile(pack, c.pack);
  form_.ChooseMap(os::PathText(pack));
  std::string error_box;
  WhenModalOpens([&](HWND box) {
    error_box = TextOf(GetDlgItem(box, 0xFFFF));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  Click(Of("Command1"));
  StopWaitingForModal();

  EXPECT_EQ(TextOf(Of("Label1")), c.status);
  if (c.in_error_box.empty()) {
    EXPECT_EQ(error_box, "");
  }
  for (const std::string& part : c.in_error_box) EXPECT_NE(error_box.find(part), std::string::npos) << error_box;
  std::vector<std::int64_t> versions;
  if (!c.versions_after.empty()) {
    for (const upgrade::MapEntryHeader& map : upgrade::ReadArchiveMapHeaders(pack).maps)
      versions.push_back(*map.header.version);
  }
  EXPECT_EQ(versions, c.versions_after);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackUpgrade,
    testing::ValuesIn(std::vector<PackCase>{
        {"MapsOfVersion46",
         PackBytes(
             {{"maps/a.bsp", Map(46)}, {"scripts/a.shader", "textures/a\n{\n}\n"}, {"maps/b.bsp", Map(46), false}}),
         kUpgradedText,
         {},
         {47, 47}},
        {"UpgradedAlready", PackBytes({{"maps/a.bsp", Map(47)}}), kUnchangedText, {}, {47}},
        {"DamagedMapBesideASoundOne",
         PackBytes({{"maps/bad.bsp", Map(46), true, true}, {"maps/good.bsp", Map(46)}}),
         kUpgradedText,
         {"A map in the pack could not be upgraded; it is left as it was.", "Map: maps/bad.bsp"},
         {46, 47}},
        {"NotAZipArchive", Map(46), kFailedText, {"The pack could not be upgraded.", "Reason: "}, {}},
    }),
    CaseName());

// Exit while a pack waits to be rewritten ends the program at once; the
// rewrite stops where it is and the pack stays as it was.
TEST(PackUpgradeCutOff, ExitLeavesThePackAsItWas) {
  Form1 form;
  form.Show();
  LetEventsRun();
  const TempDir dir;
  const fs::path pack = dir / "maps.pk3";
  const std::string before = PackBytes({{"maps/a.bsp", Map(46)}});
  WriteFile(pack, before);
  form.ChooseMap(os::PathText(pack));
  // Held open without sharing, as another program would, so that the
  // rewrite waits for it.
  const HANDLE held = CreateFileW(pack.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RunUntilProgramEnds([] {
              ClickAndGoOn(Of("Command1"));
              Click(Of("Command2"));
            }),
            0);
  CloseHandle(held);
  ui::WaitForWorkAside();
  EXPECT_TRUE(ReadFile(pack) == before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zarnik::test::win32
