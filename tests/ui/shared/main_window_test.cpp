// The main window, on each backend's own controls.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/os/file_error.h"
#include "engine/os/path_text.h"
#include "engine/upgrade/upgrade_file.h"
#include "support/case_name.h"
#include "support/files.h"
#include "ui/form1.h"
#include "ui/shared/probe.h"
#include "ui/shared/windows_under_test.h"
#include "ui/status_line_texts.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace probe;

// Follows a map through the main window: choosing it, upgrading it, and what the status line, the
// buttons, the file and an error box show afterwards. Small map files are written to a temporary
// folder, chosen through form_, upgraded by a click on Command1 and read back. Other tests cover
// how the program ends, where the windows open, and the layout, keys and texts. Click waits for
// the upgrade to end, so a test that has to look at the window during one uses ClickAndGoOn
// instead.
const std::string kMap46 = "IBSP.\0\1\2body"s;
// Differs from kMap46 in the fifth byte alone: '.' has the code 46 and '/' the code 47. The s
// suffix keeps the zero byte and what follows; built from a plain literal, the string would end
// after five characters.
const std::string kMap47 = "IBSP/\0\1\2body"s;

Control Form() { return Window("Form1"); }
Control Of(std::string_view name) { return Find("Form1", name); }

TEST_F(MainWindow, StartsWithNoPathUpgradeDisabledAndTheStartText) {
  EXPECT_EQ(TextOf(Of("Text1")), "");
  EXPECT_FALSE(IsEnabled(Of("Command1")));
  EXPECT_EQ(TextOf(Of("Label1")), kStartText);
  // Command1 comes first in the tab order but is disabled at the start, so the focus is on the
  // path field.
  EXPECT_EQ(FocusIn(Form()), Of("Text1"));
}

struct GuardCase {
  std::string name;
  std::string path_field;
  // True if the path is handed to the engine, which then fails and shows a box; false if the
  // window stops it first.
  bool reaches_engine;
};

std::ostream& operator<<(std::ostream& out, const GuardCase& c) { return out << c.name; }

class UpgradeGuard : public MainWindow, public testing::WithParamInterface<GuardCase> {};

TEST_P(UpgradeGuard, OnlyEmptyOrOneSpaceCountsAsNoFile) {
  const GuardCase& c = GetParam();
  form_.ChooseMap(c.path_field);
  // No file has the names that reach the engine, which reports that it
  // found none.
  EXPECT_EQ(ClickAndDismissBox(Of("Command1")).has_value(), c.reaches_engine);
  EXPECT_EQ(TextOf(Of("Label1")), c.reaches_engine ? kFailedText : kNoFileText);
  // Being stopped for want of a file disables Upgrade, while a failure in the engine leaves it
  // enabled for another try.
  EXPECT_EQ(IsEnabled(Of("Command1")), c.reaches_engine);
  EXPECT_EQ(TextOf(Of("Text1")), c.path_field);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeGuard,
                         testing::ValuesIn(std::vector<GuardCase>{
                             {"Empty", "", false},
                             {"OneSpace", " ", false},
                             {"TwoSpaces", "  ", true},
                             {"SpaceAndLetter", " x", true},
                         }),
                         CaseName());

TEST_F(MainWindow, UpgradingTwiceSaysUpgradedThenNotUpgraded) {
  const TempDir dir;
  const fs::path map = dir / "map.bsp";
  WriteFile(map, kMap46);
  form_.ChooseMap(os::PathText(map));

  Click(Of("Command1"));
  EXPECT_EQ(TextOf(Of("Label1")), kUpgradedText);
  EXPECT_EQ(ReadFile(map), kMap47);
  EXPECT_TRUE(IsEnabled(Of("Command1")));
  EXPECT_EQ(TextOf(Of("Text1")), os::PathText(map));

  // The file now holds version 47, so the second run must leave its bytes alone and say so.
  Click(Of("Command1"));
  EXPECT_EQ(TextOf(Of("Label1")), kUnchangedText);
  EXPECT_EQ(ReadFile(map), kMap47);
  EXPECT_TRUE(IsEnabled(Of("Command1")));
}

TEST_F(MainWindow, UnicodePathIsUpgraded) {
  const TempDir dir;
  // Three scripts in one name, with spaces, to show that the path survives the way through the
  // text field to the file system and back.
  const fs::path map = dir / os::PathFromText("карта 地図 é.bsp");
  WriteFile(map, kMap46);
  form_.ChooseMap(os::PathText(map));
  Click(Of("Command1"));
  EXPECT_EQ(TextOf(Of("Label1")), kUpgradedText);
  EXPECT_EQ(ReadFile(map), kMap47);
}

// Another program holds the map for a while; meanwhile the window goes on
// handling events under the wait cursor, and takes no second Upgrade and
// no other map.
TEST_F(MainWindow, AnswersWhileTheUpgradeWaitsForAMapInUse) {
  const TempDir dir;
  const fs::path map = dir / "in use.bsp";
  WriteFile(map, kMap46);
  // Held through a pointer, so that the test can let go of the file in the middle, before its
  // scope ends.
  auto held = std::make_unique<HeldFile>(map);
  form_.ChooseMap(os::PathText(map));

  // Click would wait here for an upgrade that cannot end while the file is held.
  ClickAndGoOn(Of("Command1"));
  EXPECT_TRUE(ShowsTheWaitCursor());
  // A timer fires only if events are handled, so this shows that the waiting does not block the
  // window.
  EXPECT_TRUE(TimersRun());
  ClickAndGoOn(Of("Command1"));
  form_.ChooseMap(os::PathText(dir / "other.bsp"));
  // Still the text from choosing the first map: neither the second click nor the other path has
  // changed anything.
  EXPECT_EQ(TextOf(Of("Label1")), kAfterBrowseText);
  EXPECT_EQ(TextOf(Of("Text1")), os::PathText(map));

  // The file is let go before the wait; the other way round, the wait would be for an upgrade that
  // is itself waiting for the file.
  held.reset();
  LetWorkAsideEnd();
  EXPECT_FALSE(ShowsTheWaitCursor());
  // A second upgrade would have found the map upgraded already.
  EXPECT_EQ(TextOf(Of("Label1")), kUpgradedText);
  EXPECT_EQ(ReadFile(map), kMap47);
}

// What the engine itself gives as the reason it cannot upgrade the file, in
// the platform's words.
std::string ReasonFor(const fs::path& path) {
  try {
    // Runs the engine on the same path without the window, so the expected reason is in the words
    // of the system the test runs on. The path must still fail in the same way at this point.
    upgrade::UpgradeFile(path);
  } catch (const os::FileError& error) {
    return error.reason();
  }
  ADD_FAILURE() << "the engine upgraded " << os::PathText(path);
  // Reached only if the engine did not fail, which has been recorded as a test failure above.
  return "";
}

struct FailureCase {
  std::string name;
  // Prepares the temporary folder for the case and returns the path to choose, which need not
  // exist.
  std::function<fs::path(const TempDir&)> arrange;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

class UpgradeError : public MainWindow, public testing::WithParamInterface<FailureCase> {};

TEST_P(UpgradeError, IsShownOwnedByTheWindowWhichStaysUsable) {
  // Has to live to the end of the test, since ReasonFor tries the path again after the window has.
  const TempDir dir;
  const fs::path path = GetParam().arrange(dir);
  form_.ChooseMap(os::PathText(path));

  const std::optional<Box> shown = ClickAndDismissBox(Of("Command1"));

  // The checks below read the box, so the test stops here if none was shown.
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->title, "Zarnik");
  EXPECT_EQ(shown->text,
            "The map could not be upgraded.\n\nFile: " + os::PathText(path) + "\nReason: " + ReasonFor(path));
  EXPECT_TRUE(shown->error_icon);
  EXPECT_EQ(shown->owner, Form());
  EXPECT_EQ(TextOf(Of("Label1")), kFailedText);
  EXPECT_EQ(TextOf(Of("Text1")), os::PathText(path));
  EXPECT_TRUE(IsEnabled(Of("Command1")));
  EXPECT_TRUE(IsVisible(Form()));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeError,
                         testing::ValuesIn(std::vector<FailureCase>{
                             {"Folder",
                              [](const TempDir& dir) {
                                // A folder named like a map: the path exists but cannot be
                                // upgraded as a file.
                                fs::create_directory(dir / "maps.bsp");
                                return dir / "maps.bsp";
                              }},
                             {"MissingFolder", [](const TempDir& dir) { return dir / "no such folder" / "map.bsp"; }},
                         }),
                         CaseName());

TEST_F(MainWindow, ExitEndsTheProgram) {
  // The click is made from within the running program, and 0 is the exit code expected of it.
  EXPECT_EQ(RunUntilProgramEnds([] { Click(Of("Command2")); }), 0);
  EXPECT_FALSE(IsVisible(Form()));
}

TEST_F(MainWindow, CloseBoxEndsTheProgramWithoutAsking) {
  EXPECT_EQ(RunUntilProgramEnds([] { AskToClose(Form()); }), 0);
  EXPECT_FALSE(IsVisible(Form()));
}

// The program started for the third map of one command opens its window
// two steps down and to the right of where the first one opens.
TEST(WindowPlace, WindowsOfOneCommandOpenStepsApart) {
  std::vector<Rect> frames;
  for (const char* place : {"0", "2"}) {
    // Set before the form is made, so that it is in place when the window opens. Each form is
    // destroyed at the end of its round, so Form() finds only the current one.
    SetEnvironment("ZARNIK_WINDOW_PLACE", place);
    Form1 form;
    form.Show();
    // As the window opens: Qt's offscreen platform later gives it a frame
    // two pixels high, and steps of that height.
    frames.push_back(FrameOf(Form()));
  }
  // An empty value clears the setting, so the tests that run later in this process open their
  // windows as usual.
  SetEnvironment("ZARNIK_WINDOW_PLACE", "");
  const int right = frames[1].left - frames[0].left;
  EXPECT_EQ(right, frames[1].top - frames[0].top);
  // Two steps of 16 to 40 pixels each, so a distance of 32 to 80. The step itself is not fixed,
  // only that it is the same to the right and down.
  EXPECT_GE(right, 2 * 16);
  EXPECT_LE(right, 2 * 40);
}

// Where no window manager draws a frame, the window itself is centred.
TEST_F(MainWindow, BothWindowsOpenCentredOnTheirScreen) {
  Click(Of("Image1"));
  LetEventsRun();
  for (const Control window : {Form(), Window("frmAbout")}) {
    ASSERT_TRUE(window);
    const Rect screen = WorkAreaOf(window);
    const Rect frame = FrameOf(window);
    // Compares twice the centres, to stay in whole numbers. A frame 368 wide at 216 on a screen
    // 800 wide from 0 gives 432 + 368 - 800 = 0; a frame 367 wide gives -1, the odd pixel that is
    // allowed.
    EXPECT_LE(std::abs(2 * frame.left + frame.width - 2 * screen.left - screen.width), 1) << window;
    EXPECT_LE(std::abs(2 * frame.top + frame.height - 2 * screen.top - screen.height), 1) << window;
  }
}

TEST_F(MainWindow, EnterAndEscapeDoNothing) {
  // Enables Upgrade, so that an Enter which wrongly pressed it would show: the status line would
  // change to the text for no file.
  form_.ChooseMap(" ");
  Focus(Of("Text1"));
  for (const Key key : {Key::Escape, Key::Return, Key::KeypadEnter}) {
    PressKey(Of("Text1"), key);
    EXPECT_TRUE(IsVisible(Form())) << key;
    EXPECT_EQ(TextOf(Of("Label1")), kAfterBrowseText) << key;
  }
}

TEST_F(MainWindow, ControlsStandWhereTheDesignPutsThem) {
  // Twips over 15: pixels at 96 dots per inch.
  EXPECT_EQ(ClientSizeOf(Form()), (Size{368, 107}));
  EXPECT_EQ(TextOf(Form()), "Zarnik - Vantrel");
  const Frame frame = FrameButtonsOf(Form());
  EXPECT_TRUE(frame.close_box);
  EXPECT_FALSE(frame.minimize_box);
  EXPECT_FALSE(frame.maximize_box);
  EXPECT_FALSE(frame.resizable);

  // The right edges follow from these: Browse ends at 296 + 49 = 345, as the status line does at
  // 16 + 329, and the banner one pixel before, at 256 + 88 = 344.
  const std::vector<std::pair<const char*, Rect>> controls{
      {"Text1", {16, 8, 273, 19}},    {"Command3", {296, 8, 49, 21}},  {"Label1", {16, 32, 329, 33}},
      {"Command1", {16, 72, 73, 25}}, {"Command2", {160, 72, 73, 25}}, {"Image1", {256, 72, 88, 31}},
  };
  for (const auto& [name, place] : controls) {
    // Stops at a missing control, whose place could not be asked for.
    ASSERT_TRUE(Of(name)) << name;
    EXPECT_EQ(PlaceOf(Of(name)), place) << name;
  }
  EXPECT_EQ(TextOf(Of("Command3")), "Browse");
  EXPECT_EQ(TextOf(Of("Command1")), "Upgrade");
  EXPECT_EQ(TextOf(Of("Command2")), "Exit");
  // No default button: Enter presses nothing in the main window.
  for (const char* name : {"Command1", "Command2", "Command3"}) EXPECT_FALSE(IsDefaultButton(Of(name))) << name;
  EXPECT_TRUE(IsReadOnly(Of("Text1")));
}

TEST_F(MainWindow, TabGoesUpgradePathExitBrowse) {
  // Upgrade has to be enabled to take the focus, from which the Tab key is pressed below.
  form_.ChooseMap(" ");
  EXPECT_EQ(TabOrderFrom(Of("Command1")), (std::vector<std::string>{"Command1", "Text1", "Command2", "Command3"}));
  EXPECT_FALSE(TakesFocus(Of("Label1")));
  EXPECT_FALSE(TakesFocus(Of("Image1")));
  Focus(Of("Command1"));
  // Presses the real key as well, so the order is tested by one move of the focus and not just
  // read from the widgets.
  PressKey(Of("Command1"), Key::Tab);
  EXPECT_EQ(FocusIn(Form()), Of("Text1"));
}

TEST_F(MainWindow, EveryStatusTextFitsTheStatusLineInTwoLines) {
  const Control status = Of("Label1");
  for (const char* text : {kStartText, kAfterBrowseText, kNoFileText, kUpgradedText, kUnchangedText, kFailedText}) {
    // Wrapped at the status line's own width, in its own font. Both limits count, as two lines of
    // a tall font could still be higher than the label.
    const Wrapped wrapped = WrapIn(status, text);
    EXPECT_LE(wrapped.lines, 2) << text;
    EXPECT_LE(wrapped.height, ClientSizeOf(status).height) << text;
  }
}

TEST_F(MainWindow, ButtonCaptionsFitTheirButtons) {
  for (const char* name : {"Command1", "Command2", "Command3"}) {
    // Leaves more than 8 pixels beside the caption. On a client width of 73 the text may take up
    // to 64, on one of 49 up to 40.
    EXPECT_LT(TextWidthIn(Of(name), TextOf(Of(name))), ClientSizeOf(Of(name)).width - 8) << name;
  }
}

}  // namespace
}  // namespace zarnik::test
