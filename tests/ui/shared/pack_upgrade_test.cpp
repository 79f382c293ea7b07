// Upgrade on a map pack: each map inside is upgraded, and the status line
// and the error box tell what came of the pack.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/os/path_text.h"
#include "engine/upgrade/map_archive.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/journal.h"
#include "support/map_bytes.h"
#include "support/pack_bytes.h"
#include "ui/form1.h"
#include "ui/shared/probe.h"
#include "ui/status_line_texts.h"
#include "ui/toolkit/work_aside.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using namespace probe;

Control Of(std::string_view name) { return Find("Form1", name); }

std::string Map(int version) { return MapBytes("IBSP", version, 17); }

struct PackCase {
  std::string name;
  std::string file_name;  // UTF-8
  std::string pack;       // the pack's bytes
  const char* status;
  std::vector<std::string> in_error_box;  // empty: no error box
  std::vector<std::int64_t> versions_after;
};

std::ostream& operator<<(std::ostream& out, const PackCase& c) { return out << c.name; }

// The main window, shown, for one pack's upgrade.
class PackWindow : public testing::Test {
 protected:
  void SetUp() override {
    form_.Show();
    LetEventsRun();
  }
  Form1 form_;
};

class PackUpgrade : public PackWindow, public testing::WithParamInterface<PackCase> {};

TEST_P(PackUpgrade, UpgradesEachMapAndTellsWhatCameOfThePack) {
  const PackCase& c = GetParam();
  const TempDir dir;
  const fs::path pack = dir / os::PathFromText(c.file_name);
  WriteFile(pack, c.pack);
  form_.ChooseMap(os::PathText(pack));
  const std::optional<Box> shown = ClickAndDismissBox(Of("Command1"));
  const std::string error_box = shown ? shown->text : "";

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
  // Nothing is left beside the pack.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackUpgrade,
    testing::ValuesIn(std::vector<PackCase>{
        {"MapsOfVersion46",
         "maps.pk3",
         PackBytes(
             {{"maps/a.bsp", Map(46)}, {"scripts/a.shader", "textures/a\n{\n}\n"}, {"maps/b.bsp", Map(46), false}}),
         kUpgradedText,
         {},
         {47, 47}},
        {"NameInCapitals", "MAPS.PK3", PackBytes({{"maps/a.bsp", Map(46)}}), kUpgradedText, {}, {47}},
        {"UnicodeName", "cartes été.PK3", PackBytes({{"maps/a.bsp", Map(46)}}), kUpgradedText, {}, {47}},
        {"UpgradedAlready", "maps.pk3", PackBytes({{"maps/a.bsp", Map(47)}}), kUnchangedText, {}, {47}},
        {"NoMapsInside", "textures.pk3", PackBytes({{"textures/a.tga", "picture"}}), kUnchangedText, {}, {}},
        {"DamagedMapBesideASoundOne",
         "cartes été.pk3",
         PackBytes({{"maps/bad.bsp", Map(46), true, true}, {"maps/good.bsp", Map(46)}}),
         kUpgradedText,
         {"A map in the pack could not be upgraded; it is left as it was.", "File: ", "cartes été.pk3",
          "Map: maps/bad.bsp", "Reason: "},
         {46, 47}},
        {"OnlyDamagedMaps",
         "maps.pk3",
         PackBytes({{"maps/bad1.bsp", Map(46), true, true}, {"maps/bad2.bsp", Map(46), true, true}}),
         kFailedText,
         {"2 maps in the pack could not be upgraded; they are left as they were.", "Map: maps/bad1.bsp",
          "Map: maps/bad2.bsp"},
         {46, 46}},
        {"NotAZipArchive",
         "maps.pk3",
         Map(46),
         kFailedText,
         {"The pack could not be upgraded.", "File: ", "maps.pk3", "Reason: "},
         {}},
    }),
    CaseName());

// A pack beside the journal of a run that was cut off after its last
// write, before it removed the journal: the pack is put back as it was
// before that run, the notice says so, and the upgrade then goes on as on
// any pack.
TEST_F(PackWindow, APackLeftByARunCutOffIsPutBackAndTheNoticeSaysSo) {
  const TempDir dir;
  const fs::path pack = dir / "maps.pk3";
  const std::string original = PackBytes({{"maps/a.bsp", Map(46), false}});
  WriteFile(pack, original);
  upgrade::ChangeArchiveMaps(os::FileLocation(pack), upgrade::VersionChange::Upgrade, upgrade::ChangeMode::Write);
  const std::string upgraded = ReadFile(pack);
  ASSERT_NE(upgraded, original);
  WriteFile(dir / JournalNameOf(pack), JournalOfChange(pack, original));

  form_.ChooseMap(os::PathText(pack));
  const std::optional<Box> shown = ClickAndDismissBox(Of("Command1"));

  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->text,
            "An earlier upgrade or revert of this pack was cut off before it ended, so the pack was first put back as "
            "it was before that run.\n\nFile: " +
                os::PathText(pack));
  EXPECT_FALSE(shown->error_icon);
  EXPECT_EQ(TextOf(Of("Label1")), kUpgradedText);
  EXPECT_TRUE(ReadFile(pack) == upgraded);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Exit while a pack waits to be rewritten ends the program at once; the
// rewrite stops where it is and the pack stays as it was, with nothing
// left beside it.
TEST_F(PackWindow, ExitLeavesThePackAsItWas) {
  const TempDir dir;
  const fs::path pack = dir / "maps.pk3";
  const std::string before = PackBytes({{"maps/a.bsp", Map(46)}});
  WriteFile(pack, before);
  form_.ChooseMap(os::PathText(pack));
  // The rewrite waits for the pack while another program holds it.
  auto held = std::make_unique<HeldFile>(pack);
  EXPECT_EQ(RunUntilProgramEnds([] {
              ClickAndGoOn(Of("Command1"));
              ClickAndGoOn(Of("Command2"));
            }),
            0);
  EXPECT_FALSE(IsVisible(Window("Form1")));
  held.reset();
  ui::WaitForWorkAside();
  EXPECT_TRUE(ReadFile(pack) == before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zarnik::test
