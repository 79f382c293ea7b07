// Browse: the map chosen in the system's open-file dialog, on each
// backend's own dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/os/path_text.h"
#include "support/files.h"
#include "ui/form1.h"
#include "ui/shared/probe.h"
#include "ui/shared/windows_under_test.h"
#include "ui/status_line_texts.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using namespace probe;

// Drives the main window's Browse button through the open-file dialog and reads the outcome back
// from the path box, the status line and the Upgrade button. Browse arms an answer, then clicks;
// the answer runs while the dialog is open, so what a test wants from the dialog is copied into
// locals there and checked afterwards. The fixture supplies the shown window and a map file with a
// non-ASCII name.
Control Of(std::string_view name) { return Find("Form1", name); }

// Presses Browse and lets `answer` work the dialog that opens.
void Browse(const std::function<void(const Box&)>& answer) {
  // Armed before the click, because the watch must already be in place when the dialog opens.
  WhenModalOpens(answer);
  Click(Of("Command3"));
}

TEST_F(MapChooser, DialogOffersMapsThenPacksAndOpensOnMaps) {
  std::string title;
  Control owner;
  FileTypes types;
  Browse([&](const Box& dialog) {
    title = dialog.title;
    owner = dialog.owner;
    types = FileTypesOf(dialog);
    Dismiss(dialog);
  });
  EXPECT_EQ(title, "Open");
  EXPECT_EQ(owner, Window("Form1"));
  EXPECT_EQ(types.offered,
            (std::vector<std::string>{"All Files (*.*)", "BSP Map Files (*.bsp)", "PK3 Map Packs (*.pk3)"}));
  // Counted from 0, so 1 is the BSP entry, not All Files.
  EXPECT_EQ(types.selected, 1);
}

TEST_F(MapChooser, ChoosingAFileFillsThePathAndEnablesUpgrade) {
  Browse([&](const Box& dialog) { Choose(dialog, map_); });
  EXPECT_EQ(TextOf(Of("Text1")), os::PathText(map_));
  EXPECT_TRUE(IsEnabled(Of("Command1")));
  EXPECT_EQ(TextOf(Of("Label1")), kAfterBrowseText);
}

TEST_F(MapChooser, CancelBeforeAnyChoiceLeavesNoFileForUpgrade) {
  Browse(Dismiss);
  EXPECT_EQ(TextOf(Of("Text1")), "");
  EXPECT_TRUE(IsEnabled(Of("Command1")));
  EXPECT_EQ(TextOf(Of("Label1")), kAfterBrowseText);

  // Upgrade stays enabled after a cancel; pressing it with no path gives the no-file text and
  // disables it.
  Click(Of("Command1"));
  EXPECT_EQ(TextOf(Of("Label1")), kNoFileText);
  EXPECT_FALSE(IsEnabled(Of("Command1")));
}

TEST_F(MapChooser, CancelAfterAChoiceKeepsTheFileChosenBefore) {
  Browse([&](const Box& dialog) { Choose(dialog, map_); });
  std::string offered;
  Browse([&](const Box& dialog) {
    offered = OfferedFileOf(dialog);
    Dismiss(dialog);
  });
  // The whole path, or its file's name in the folder the dialog opens on.
  EXPECT_FALSE(offered.empty());
  // An empty string would satisfy ends_with, hence the check before this one.
  EXPECT_TRUE(os::PathText(map_).ends_with(offered)) << offered;
  EXPECT_EQ(TextOf(Of("Text1")), os::PathText(map_));
}

TEST_F(MapChooser, BrowseAfterAnUpgradeReplacesTheOutcomeText) {
  Browse([&](const Box& dialog) { Choose(dialog, map_); });
  Click(Of("Command1"));
  EXPECT_EQ(TextOf(Of("Label1")), kUpgradedText);
  Browse([&](const Box& dialog) { Choose(dialog, map_); });
  EXPECT_EQ(TextOf(Of("Label1")), kAfterBrowseText);
}

}  // namespace
}  // namespace zarnik::test
