// What the windows do for a user of the keyboard: Enter and Space on a
// focused button, F1, the focus drawn on every control that can take it,
// and the path field's tooltip, on each backend's own controls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "ui/form1.h"
#include "ui/shared/probe.h"
#include "ui/shared/windows_under_test.h"
#include "ui/status_line_texts.h"

namespace zarnik::test {
namespace {

using namespace probe;

// Drives the windows by keys alone where it can, and reads the outcome from the status line, the
// windows that open or close, and the pixels drawn. The usual order is to choose a map, give a
// control the focus, press a key on it and look at the result. Choosing a single space is the way
// to enable Upgrade without a file, since the window takes it for no file once Upgrade is pressed.
Control Of(std::string_view name) { return Find("Form1", name); }

struct PressCase {
  std::string name;
  // Pressed on each of the buttons in turn, and expected to act like a click.
  Key key;
};

std::ostream& operator<<(std::ostream& out, const PressCase& c) { return out << c.name; }

class KeyOnAFocusedButton : public Keyboard, public testing::WithParamInterface<PressCase> {};

TEST_P(KeyOnAFocusedButton, PressesUpgrade) {
  // Upgrade starts disabled and could not take the focus; this enables it. The press then reports
  // that there is no file and disables the button again, which shows that the key reached it.
  form_.ChooseMap(" ");
  Focus(Of("Command1"));
  PressKey(Of("Command1"), GetParam().key);
  EXPECT_EQ(TextOf(Of("Label1")), kNoFileText);
  EXPECT_FALSE(IsEnabled(Of("Command1")));
}

TEST_P(KeyOnAFocusedButton, PressesBrowse) {
  std::string opened;
  // Set up before the key is pressed, because the dialog has to be answered while it is open and
  // the press is still being handled.
  WhenModalOpens([&](const Box& dialog) {
    opened = dialog.title;
    Dismiss(dialog);
  });
  Focus(Of("Command3"));
  PressKey(Of("Command3"), GetParam().key);
  // Ends the waiting in case no dialog came, as the callback refers to the local string. That
  // string is then still empty and the check below fails.
  StopWaitingForModal();
  EXPECT_EQ(opened, "Open");
}

TEST_P(KeyOnAFocusedButton, PressesExit) {
  Focus(Of("Command2"));
  // The key is copied into the function, which runs later, inside the program's event loop.
  EXPECT_EQ(RunUntilProgramEnds([key = GetParam().key] { PressKey(Of("Command2"), key); }), 0);
}

TEST_P(KeyOnAFocusedButton, PressesOKInTheAboutBox) {
  Click(Of("Image1"));
  const Control about = Window("frmAbout");
  ASSERT_TRUE(about);
  Focus(Find("frmAbout", "cmdOK"));
  PressKey(Find("frmAbout", "cmdOK"), GetParam().key);
  // The box may be deleted only when events run, so they run before its old handle is looked for.
  LetEventsRun();
  EXPECT_FALSE(Exists(about));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyOnAFocusedButton,
                         testing::ValuesIn(std::vector<PressCase>{
                             {"Return", Key::Return},
                             {"KeypadEnter", Key::KeypadEnter},
                             {"Space", Key::Space},
                         }),
                         CaseName());

// F1 opens the About box wherever the main window's focus is.
TEST_F(Keyboard, F1OpensTheAboutBox) {
  // Enables Command1, the first in the list, so that it can take the focus.
  form_.ChooseMap(" ");
  for (const char* name : {"Command1", "Text1", "Command2", "Command3"}) {
    Focus(Of(name));
    PressKey(Of(name), Key::F1);
    ASSERT_TRUE(Window("frmAbout")) << name;
    EXPECT_TRUE(IsVisible(Window("frmAbout"))) << name;
    // Closes the box again, so that each round starts without one and F1 has to open it anew.
    PressKey(Find("frmAbout", "cmdOK"), Key::Escape);
    LetEventsRun();
    EXPECT_FALSE(Window("frmAbout")) << name;
  }
}

// One control and another in the same window to move the focus to. For example, OK is drawn with
// the focus, then again once Picture1 has it.
struct FocusCase {
  std::string name;
  std::string window;
  std::string control;
  std::string elsewhere;  // where the focus goes instead
};

std::ostream& operator<<(std::ostream& out, const FocusCase& c) { return out << c.name; }

class FocusDrawn : public Keyboard, public testing::WithParamInterface<FocusCase> {};

TEST_P(FocusDrawn, OnEveryControlThatTakesIt) {
  const FocusCase& c = GetParam();
  form_.ChooseMap(" ");
  // The About box has to be open before its controls can be found; the cases in Form1 do without
  // it.
  if (c.window == "frmAbout") Click(Of("Image1"));
  const Control control = Find(c.window, c.control);
  ASSERT_TRUE(control);
  Focus(control);
  // Taken while the control has the focus, and compared below with a shot taken after the focus
  // has moved on. Equal pixels would mean that the focus cannot be seen.
  const std::vector<std::uint32_t> focused = PixelsOf(control);
  Focus(Find(c.window, c.elsewhere));
  // Compared inside EXPECT_TRUE, so that a failure does not print two whole pictures as numbers.
  EXPECT_TRUE(focused != PixelsOf(control));
}

INSTANTIATE_TEST_SUITE_P(Cases, FocusDrawn,
                         testing::ValuesIn(std::vector<FocusCase>{
                             {"Upgrade", "Form1", "Command1", "Command2"},
                             {"PathField", "Form1", "Text1", "Command2"},
                             {"Exit", "Form1", "Command2", "Command3"},
                             {"Browse", "Form1", "Command3", "Command2"},
                             {"OK", "frmAbout", "cmdOK", "Picture1"},
                             {"Picture", "frmAbout", "Picture1", "cmdOK"},
                         }),
                         CaseName());

struct ToolTipCase {
  std::string name;
  std::string path_field;
  std::string tool_tip;
};

std::ostream& operator<<(std::ostream& out, const ToolTipCase& c) { return out << c.name; }

class PathToolTip : public Keyboard, public testing::WithParamInterface<ToolTipCase> {};

// The tooltip of the path chosen before goes with it.
TEST_P(PathToolTip, ShowsTheWholePath) {
  // Gives the field a tooltip first, so that the cases expecting none show that it was removed and
  // not merely never set.
  form_.ChooseMap("/maps/earlier.bsp");
  form_.ChooseMap(GetParam().path_field);
  EXPECT_EQ(ToolTipOf(Of("Text1")), GetParam().tool_tip);
}

// 49 characters of folders, 60 of the name and 4 of the extension make 113, for a path field that
// is 273 pixels wide in the design.
const std::string kLongPath = "/home/someone/games/mods/a long folder name/maps/" + std::string(60, 'm') + ".bsp";

// A single space stands for no file, so it gets no tooltip although the field shows it.
INSTANTIATE_TEST_SUITE_P(Cases, PathToolTip,
                         testing::ValuesIn(std::vector<ToolTipCase>{
                             {"LongPath", kLongPath, kLongPath},
                             {"Unicode", "C:\\карты\\地図.bsp", "C:\\карты\\地図.bsp"},
                             {"Empty", "", ""},
                             {"OneSpace", " ", ""},
                         }),
                         CaseName());

}  // namespace
}  // namespace zarnik::test
