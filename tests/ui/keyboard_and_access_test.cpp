// What the windows do for a user of the keyboard or a screen reader: Enter
// and Space on a focused button, the focus drawn on every control that can
// take it, the path field's tooltip and the controls' accessible names. And
// where the windows open.

#include <gtest/gtest.h>

#include <QAccessible>

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>
#include <string>

#include "build_info.h"
#include "main_window_controls.h"
#include "support/case_name.h"
#include "support/files.h"
#include "ui/form1.h"
#include "ui/status_line_texts.h"

namespace zarnik::test {
namespace {

using namespace form1;

class Keyboard : public testing::Test {
 protected:
  void SetUp() override {
    form_.Show();
    QApplication::setActiveWindow(Window());
  }

  static QWidget* ShowAbout() {
    QTest::mouseClick(Image1(), Qt::LeftButton);
    QWidget* about = TopLevel("frmAbout");
    QApplication::setActiveWindow(about);
    return about;
  }

  Form1 form_;
};

struct PressCase {
  std::string name;
  Qt::Key key;
};

std::ostream& operator<<(std::ostream& out, const PressCase& c) { return out << c.name; }

class KeyOnAFocusedButton : public Keyboard, public testing::WithParamInterface<PressCase> {};

TEST_P(KeyOnAFocusedButton, PressesUpgrade) {
  form_.ChooseMap(" ");
  Command1()->setFocus();
  QTest::keyClick(Command1(), GetParam().key);
  EXPECT_EQ(Label1()->text(), kNoFileText);
  EXPECT_FALSE(Command1()->isEnabled());
}

TEST_P(KeyOnAFocusedButton, PressesBrowse) {
  bool dialog_opened = false;
  WhenModalOpens([&](QWidget* dialog) {
    dialog_opened = qobject_cast<QFileDialog*>(dialog) != nullptr;
    static_cast<QFileDialog*>(dialog)->reject();
  });
  Command3()->setFocus();
  QTest::keyClick(Command3(), GetParam().key);
  EXPECT_TRUE(dialog_opened);
}

TEST_P(KeyOnAFocusedButton, PressesExit) {
  Command2()->setFocus();
  EXPECT_EQ(RunUntilProgramEnds([key = GetParam().key] { QTest::keyClick(Command2(), key); }), 0);
}

TEST_P(KeyOnAFocusedButton, PressesOKInTheAboutBox) {
  QPointer<QWidget> about = ShowAbout();
  QTest::keyClick(about->findChild<QPushButton*>("cmdOK"), GetParam().key);
  LetEventsRun();
  EXPECT_TRUE(about.isNull());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyOnAFocusedButton,
                         testing::ValuesIn(std::vector<PressCase>{
                             {"Return", Qt::Key_Return},
                             {"KeypadEnter", Qt::Key_Enter},
                             {"Space", Qt::Key_Space},
                         }),
                         CaseName());

TEST_F(Keyboard, EnterOnTheAboutBoxPicturePressesItsDefaultButton) {
  QPointer<QWidget> about = ShowAbout();
  QWidget* picture = about->findChild<QWidget*>("Picture1");
  picture->setFocus();
  QTest::keyClick(picture, Qt::Key_Return);
  LetEventsRun();
  EXPECT_TRUE(about.isNull());
}

// The control as drawn with the focus and without it.
std::pair<QImage, QImage> WithAndWithoutFocus(QWidget* control, QWidget* elsewhere) {
  control->setFocus();
  const QImage focused = control->grab().toImage();
  elsewhere->setFocus();
  const QImage unfocused = control->grab().toImage();
  return {focused, unfocused};
}

TEST_F(Keyboard, FocusIsDrawnOnEveryControlOfTheMainWindow) {
  Command1()->setEnabled(true);
  for (QWidget* control : std::initializer_list<QWidget*>{Command1(), Text1(), Command2(), Command3()}) {
    QWidget* elsewhere = control == Command2() ? static_cast<QWidget*>(Command3()) : Command2();
    const auto [focused, unfocused] = WithAndWithoutFocus(control, elsewhere);
    EXPECT_TRUE(focused != unfocused) << control->objectName().toStdString();
  }
}

TEST_F(Keyboard, FocusIsDrawnOnEveryControlOfTheAboutBox) {
  QWidget* about = ShowAbout();
  QWidget* ok = about->findChild<QWidget*>("cmdOK");
  QWidget* picture = about->findChild<QWidget*>("Picture1");
  for (const auto& [control, elsewhere] : {std::pair{ok, picture}, std::pair{picture, ok}}) {
    const auto [focused, unfocused] = WithAndWithoutFocus(control, elsewhere);
    EXPECT_TRUE(focused != unfocused) << control->objectName().toStdString();
  }
}

struct ToolTipCase {
  std::string name;
  std::string path_field;
  std::string tool_tip;
};

std::ostream& operator<<(std::ostream& out, const ToolTipCase& c) { return out << c.name; }

class PathToolTip : public Keyboard, public testing::WithParamInterface<ToolTipCase> {};

TEST_P(PathToolTip, ShowsTheWholePath) {
  form_.ChooseMap(GetParam().path_field);
  EXPECT_EQ(Text1()->toolTip().toStdString(), GetParam().tool_tip);
}

const std::string kLongPath = "/home/someone/games/mods/a long folder name/maps/" + std::string(60, 'm') + ".bsp";

INSTANTIATE_TEST_SUITE_P(Cases, PathToolTip,
                         testing::ValuesIn(std::vector<ToolTipCase>{
                             {"LongPath", kLongPath, kLongPath},
                             {"Unicode", "/карты/地図.bsp", "/карты/地図.bsp"},
                             {"Empty", "", ""},
                             {"OneSpace", " ", ""},
                         }),
                         CaseName());

TEST_F(Keyboard, ALongPathShowsItsBeginningInTheField) {
  form_.ChooseMap(kLongPath);
  EXPECT_EQ(Text1()->cursorPosition(), 0);
  EXPECT_GT(QFontMetrics(Text1()->font()).horizontalAdvance(QString::fromStdString(kLongPath)), Text1()->width());
}

struct NameCase {
  std::string name;
  QString window;
  QString control;
  QString accessible_name;
  QString description;  // "" when none is given
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.name; }

class AccessibleName : public Keyboard, public testing::WithParamInterface<NameCase> {};

TEST_P(AccessibleName, TellsAReaderWhatTheControlIs) {
  const NameCase& c = GetParam();
  if (c.window == "frmAbout") ShowAbout();
  QAccessibleInterface* control = QAccessible::queryAccessibleInterface(Control<QWidget>(c.window, c.control));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->text(QAccessible::Name), c.accessible_name);
  if (!c.description.isEmpty()) {
    EXPECT_EQ(control->text(QAccessible::Description), c.description);
  }
}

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
  QWidget* widget = c.control.isEmpty() ? TopLevel(c.window) : Control<QWidget>(c.window, c.control);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), c.role);
}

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
  EXPECT_EQ(text->characterCount(), 17);
  EXPECT_EQ(text->text(1, 6), "карты");
  text->setCursorPosition(3);
  EXPECT_EQ(Text1()->cursorPosition(), 3);
  EXPECT_EQ(Text1()->text(), "/карты/q3dm17.bsp");
}

// Whether the change is announced is seen over AT-SPI (tests/e2e), since
// Qt hands no events on without a platform that takes them.
TEST_F(Keyboard, TheStatusLinesNameIsWhatItSaysNow) {
  const TempDir folder;
  const std::filesystem::path map = folder.path() / "map.bsp";
  WriteFile(map, std::string("IBSP.\0\1", 7));
  form_.ChooseMap(map.string());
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
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->actionNames(), c.acts ? QStringList{QAccessibleActionInterface::pressAction()} : QStringList{});
}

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
  LetEventsRun();
  ASSERT_NE(TopLevel("frmAbout"), nullptr);
  EXPECT_TRUE(TopLevel("frmAbout")->isVisible());
}

// F1 opens the About box wherever the main window's focus is.
TEST_F(Keyboard, F1OpensTheAboutBox) {
  Command1()->setEnabled(true);
  for (QWidget* control : std::initializer_list<QWidget*>{Command1(), Text1(), Command2(), Command3()}) {
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F1);
    QWidget* about = TopLevel("frmAbout");
    ASSERT_NE(about, nullptr) << control->objectName().toStdString();
    EXPECT_TRUE(about->isVisible()) << control->objectName().toStdString();
    QTest::keyClick(about->findChild<QWidget*>("cmdOK"), Qt::Key_Escape);
    LetEventsRun();
    EXPECT_EQ(TopLevel("frmAbout"), nullptr);
  }
}

// Without a window manager there is no frame: the window itself is centred.
TEST_F(Keyboard, BothWindowsOpenCentredOnTheirScreen) {
  for (QWidget* window : {Window(), ShowAbout()}) {
    LetEventsRun();
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_LE(std::abs(2 * frame.x() + frame.width() - 2 * screen.x() - screen.width()), 1)
        << window->objectName().toStdString();
    EXPECT_LE(std::abs(2 * frame.y() + frame.height() - 2 * screen.y() - screen.height()), 1)
        << window->objectName().toStdString();
  }
}

}  // namespace
}  // namespace zarnik::test
