// What Qt's windows show a screen reader over QAccessible: the controls'
// names, roles and actions, the path field's text and the status line's
// name. And how the path field shows a long path.

#include <gtest/gtest.h>

#include <QAccessible>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <string>

#include "build_info.h"
#include "main_window_controls.h"
#include "support/case_name.h"
#include "support/files.h"
#include "ui/form1.h"
#include "ui/shared/windows_under_test.h"
#include "ui/status_line_texts.h"

namespace zarnik::test {
namespace {

using namespace form1;

// Opens the box by a click on the banner. Its controls can't be looked up before this.
QWidget* ShowAbout() {
  QTest::mouseClick(Image1(), Qt::LeftButton);
  return TopLevel("frmAbout");
}

// 113 characters in all, 60 of them the repeated letter.
const std::string kLongPath = "/home/someone/games/mods/a long folder name/maps/" + std::string(60, 'm') + ".bsp";

TEST_F(Keyboard, ALongPathShowsItsBeginningInTheField) {
  form_.ChooseMap(kLongPath);
  EXPECT_EQ(Text1()->cursorPosition(), 0);
  // Shows that the path really is wider than the field. If it fitted, a cursor at 0 would prove
  // nothing about which end is in view.
  EXPECT_GT(QFontMetrics(Text1()->font()).horizontalAdvance(QString::fromStdString(kLongPath)), Text1()->width());
}

// One control and the name a screen reader should get for it. The window is needed too, as both
// windows have a control called Label1.
struct NameCase {
  std::string name;
  QString window;
  QString control;
  QString accessible_name;
  // An empty value skips the check; it does not demand an empty description.
  QString description;  // "" when none is given
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.name; }

class AccessibleName : public Keyboard, public testing::WithParamInterface<NameCase> {};

TEST_P(AccessibleName, TellsAReaderWhatTheControlIs) {
  const NameCase& c = GetParam();
  // The About box has to be open before its controls are looked up.
  if (c.window == "frmAbout") ShowAbout();
  QAccessibleInterface* control = QAccessible::queryAccessibleInterface(Control<QWidget>(c.window, c.control));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->text(QAccessible::Name), c.accessible_name);
  if (!c.description.isEmpty()) {
    EXPECT_EQ(control->text(QAccessible::Description), c.description);
  }
}

// The status line's name is its current text. The link is named for what it leads to, with the
// address itself as its description.
INSTANTIATE_TEST_SUITE_P(Cases, AccessibleName,
                         testing::ValuesIn(std::vector<NameCase>{
                             {"PathField", "Form1", "Text1", "Map file", ""},
                             {"StatusLine", "Form1", "Label1", kStartText, ""},
                             {"Banner", "Form1", "Image1", "About Zarnik", ""},
                             {"Upgrade", "Form1", "Command1", "Upgrade", ""},
                             {"Exit", "Form1", "Command2", "Exit", ""},
                             {"Browse", "Form1", "Command3", "Browse", ""},
                             {"Link", "frmAbout", "Label1", "The maker's web page", kMakerUrl},
                             {"OK", "frmAbout", "cmdOK", "OK", ""},
                         }),
                         CaseName());

struct RoleCase {
  std::string name;
  QString window;
  QString control;  // "" for the window itself
  QAccessible::Role role;
};

std::ostream& operator<<(std::ostream& out, const RoleCase& c) { return out << c.name; }

class AccessibleRole : public Keyboard, public testing::WithParamInterface<RoleCase> {};

TEST_P(AccessibleRole, TellsAReaderWhatKindTheControlIs) {
  const RoleCase& c = GetParam();
  if (c.window == "frmAbout") ShowAbout();
  // An empty control name selects the window itself, so windows and controls share this test.
  QWidget* widget = c.control.isEmpty() ? TopLevel(c.window) : Control<QWidget>(c.window, c.control);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), c.role);
}

// The About box's title and link are both QLabels, so the role is what tells a reader that one of
// them can be followed.
INSTANTIATE_TEST_SUITE_P(Cases, AccessibleRole,
                         testing::ValuesIn(std::vector<RoleCase>{
                             {"MainWindow", "Form1", "", QAccessible::Window},
                             {"AboutBox", "frmAbout", "", QAccessible::Dialog},
                             {"StatusLine", "Form1", "Label1", QAccessible::StatusBar},
                             {"Banner", "Form1", "Image1", QAccessible::Graphic},
                             {"PathField", "Form1", "Text1", QAccessible::EditableText},
                             {"Title", "frmAbout", "lblTitle", QAccessible::StaticText},
                             {"Link", "frmAbout", "Label1", QAccessible::Link},
                         }),
                         CaseName());

TEST_F(Keyboard, ThePathFieldIsReadOnlyTextThatAReaderCanRead) {
  form_.ChooseMap("/карты/q3dm17.bsp");
  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Text1());
  EXPECT_TRUE(field->state().readOnly);
  EXPECT_FALSE(field->state().editable);
  EXPECT_EQ(field->text(QAccessible::Value), "/карты/q3dm17.bsp");
  QAccessibleTextInterface* text = field->textInterface();
  ASSERT_NE(text, nullptr);
  // Counted in characters, not bytes: the five Cyrillic letters take ten bytes in UTF-8, so the
  // same path is 22 bytes long.
  EXPECT_EQ(text->characterCount(), 17);
  // The end is exclusive, so 1 to 6 gives the five letters after the first slash.
  EXPECT_EQ(text->text(1, 6), "карты");
  // A reader may move the cursor in the read-only field, and the text must stay as it was.
  text->setCursorPosition(3);
  EXPECT_EQ(Text1()->cursorPosition(), 3);
  EXPECT_EQ(Text1()->text(), "/карты/q3dm17.bsp");
}

// Whether the change is announced is seen over AT-SPI (tests/e2e), since
// Qt hands no events on without a platform that takes them.
TEST_F(Keyboard, TheStatusLinesNameIsWhatItSaysNow) {
  const TempDir folder;
  const std::filesystem::path map = folder.path() / "map.bsp";
  // The length is given because the content has a null in it; without it the string would stop
  // after the 5 bytes of "IBSP." and lose the last two.
  WriteFile(map, std::string("IBSP.\0\1", 7));
  form_.ChooseMap(map.string());
  // The same interface is asked before and after the upgrade, so the name has to follow the
  // label's text and not be fixed when the interface is made.
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(Label1());
  EXPECT_EQ(status->text(QAccessible::Name), kAfterBrowseText);
  PressUpgrade();
  EXPECT_EQ(status->text(QAccessible::Name), kUpgradedText);
}

struct ActionCase {
  std::string name;
  QString window;
  QString control;
  bool acts;
};

std::ostream& operator<<(std::ostream& out, const ActionCase& c) { return out << c.name; }

class AccessibleAction : public Keyboard, public testing::WithParamInterface<ActionCase> {};

TEST_P(AccessibleAction, IsOfferedWhereAClickDoesSomething) {
  const ActionCase& c = GetParam();
  if (c.window == "frmAbout") ShowAbout();
  QAccessibleActionInterface* actions =
      QAccessible::queryAccessibleInterface(Control<QWidget>(c.window, c.control))->actionInterface();
  // The interface is expected even where a click does nothing; such a control offers an empty list
  // of actions.
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->actionNames(), c.acts ? QStringList{QAccessibleActionInterface::pressAction()} : QStringList{});
}

// Each pair sets a control that can be pressed against one that just shows text.
INSTANTIATE_TEST_SUITE_P(Cases, AccessibleAction,
                         testing::ValuesIn(std::vector<ActionCase>{
                             {"Banner", "Form1", "Image1", true},
                             {"Link", "frmAbout", "Label1", true},
                             {"StatusLine", "Form1", "Label1", false},
                             {"Title", "frmAbout", "lblTitle", false},
                         }),
                         CaseName());

TEST_F(Keyboard, TheBannersActionOpensTheAboutBox) {
  QAccessible::queryAccessibleInterface(Image1())->actionInterface()->doAction(
      QAccessibleActionInterface::pressAction());
  EXPECT_EQ(TopLevel("frmAbout"), nullptr);  // once the reader's call has returned
  // The action merely queues the opening, so the box appears once events are processed. Were it
  // opened inside doAction, the check above would find it already there.
  LetEventsRun();
  ASSERT_NE(TopLevel("frmAbout"), nullptr);
  EXPECT_TRUE(TopLevel("frmAbout")->isVisible());
}

}  // namespace
}  // namespace zarnik::test
