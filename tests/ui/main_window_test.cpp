/*
 * Drives the real main window with simulated clicks and keys, then compares what it shows and what
 * lands in the map file with what is expected. The MainWindow fixture shows a fresh Form1 for each
 * test and can set by hand the state that follows a Browse, so no file dialog takes part.
 * PressUpgrade clicks and then waits for the work to end, so the checks after it see the outcome.
 * A handler for a message box has to be registered before the press that brings the box up.
 * UpgradeGuard and LargeFont run the same fixture over a table of paths and of font sizes.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <QtTest/QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "main_window_controls.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/lock_holder.h"
#include "ui/form1.h"
#include "ui/status_line_texts.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace form1;

// The s suffix keeps the bytes behind the embedded NUL, where a plain C string would end. Only the
// fifth byte differs between the two contents: '.' is 46 and '/' is 47 in ASCII. The seven bytes
// after it must come through an upgrade unchanged.
const std::string kMap46 = "IBSP.\0\1\2body"s;
const std::string kMap47 = "IBSP/\0\1\2body"s;

// googletest builds a new fixture for each test, so a path, a status text or an enabled button
// does not carry over from one test to the next.
class MainWindow : public testing::Test {
 protected:
  void SetUp() override { form_.Show(); }

  // The state the window is in after a Browse that chose `path`.
  static void AsAfterBrowse(const std::string& path) {
    Text1()->setText(QString::fromStdString(path));
    // The form starts with Upgrade disabled, and a click on a disabled button does nothing, so
    // without this line PressUpgrade would have no effect.
    Command1()->setEnabled(true);
    Label1()->setText(kAfterBrowseText);
  }

  static QString Status() { return Label1()->text(); }

  Form1 form_;
};

TEST_F(MainWindow, StartsWithNoPathUpgradeDisabledAndTheStartText) {
  EXPECT_EQ(Text1()->text(), "");
  EXPECT_FALSE(Command1()->isEnabled());
  EXPECT_EQ(Status(), kStartText);
  EXPECT_EQ(Window()->focusWidget(), Text1());
}

struct GuardCase {
  std::string name;
  std::string path_field;
  // False where the window itself answers that no file is chosen, true where the path is passed on
  // and the attempt fails with an error box.
  bool reaches_engine;
};

// googletest prints the parameter of a failing case through this operator, which it finds because
// it stands in the same namespace as GuardCase.
std::ostream& operator<<(std::ostream& out, const GuardCase& c) { return out << c.name; }

class UpgradeGuard : public MainWindow, public testing::WithParamInterface<GuardCase> {};

// The text is not trimmed before it is judged: one space counts as no file, but two spaces are
// tried as a path.
TEST_P(UpgradeGuard, OnlyEmptyOrOneSpaceCountsAsNoFile) {
  const GuardCase& c = GetParam();
  AsAfterBrowse(c.path_field);
  bool error_box = false;
  if (c.reaches_engine) {
    // No file has these names, so the engine reports that it found none.
    WhenModalOpens([&](QWidget* box) {
      error_box = true;
      box->close();
    });
  }
  PressUpgrade();

  EXPECT_EQ(error_box, c.reaches_engine);
  EXPECT_EQ(Status(), c.reaches_engine ? kFailedText : kNoFileText);
  // The no-file answer turns Upgrade off, while a failed upgrade leaves it on, so the same path
  // can be tried again.
  EXPECT_EQ(Command1()->isEnabled(), c.reaches_engine);
  EXPECT_EQ(Text1()->text().toStdString(), c.path_field);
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
  AsAfterBrowse(map.string());

  PressUpgrade();
  EXPECT_EQ(Status(), kUpgradedText);
  EXPECT_EQ(ReadFile(map), kMap47);
  EXPECT_TRUE(Command1()->isEnabled());
  EXPECT_EQ(Text1()->text().toStdString(), map.string());

  // The file already holds '/' as its fifth byte, so this press must leave the bytes alone and say
  // so with a different text. It works only because the first upgrade left the button enabled.
  PressUpgrade();
  EXPECT_EQ(Status(), kUnchangedText);
  EXPECT_EQ(ReadFile(map), kMap47);
  EXPECT_TRUE(Command1()->isEnabled());
}

TEST_F(MainWindow, UnicodePathIsUpgraded) {
  const TempDir dir;
  const fs::path map = dir / "карта 地図.bsp";
  WriteFile(map, kMap46);
  // Fills the field from the path's UTF-8 form instead of going through AsAfterBrowse. The cast is
  // needed where u8string() yields char8_t, as it does from C++20 on, because fromUtf8 is given a
  // const char*.
  Text1()->setText(QString::fromUtf8(reinterpret_cast<const char*>(map.u8string().c_str())));
  Command1()->setEnabled(true);
  PressUpgrade();
  EXPECT_EQ(Status(), kUpgradedText);
  EXPECT_EQ(ReadFile(map), kMap47);
}

// Another program holds the map locked for a while; meanwhile the window
// goes on handling events under the wait cursor, and takes no second
// Upgrade and no other map.
TEST_F(MainWindow, AnswersWhileTheUpgradeWaitsForALockedMap) {
  const TempDir dir;
  const fs::path map = dir / "locked.bsp";
  WriteFile(map, kMap46);
  // Held by pointer so that the lock can be released in the middle of the test, not just at its
  // end.
  auto lock = std::make_unique<LockHolder>(map);
  AsAfterBrowse(map.string());

  // A bare click instead of PressUpgrade, which would wait for the upgrade to end while this test
  // still holds the lock that delays it.
  QTest::mouseClick(Command1(), Qt::LeftButton);
  // Asserted, not just expected, because the next line dereferences the cursor.
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  bool timer_ran = false;
  QTimer::singleShot(10, [&] { timer_ran = true; });
  // Runs the event loop for 100 ms, ample for the 10 ms timer to fire while the map is still
  // locked.
  QTest::qWait(100);
  EXPECT_TRUE(timer_ran);
  // Both attempts come while the first upgrade is waiting. The status text and the path must stay
  // as they were before the first click.
  QTest::mouseClick(Command1(), Qt::LeftButton);
  form_.ChooseMap((dir / "other.bsp").string());
  EXPECT_EQ(Status(), kAfterBrowseText);
  EXPECT_EQ(Text1()->text().toStdString(), map.string());

  // The lock has to go before the wait, since the upgrade cannot finish while the map is held.
  lock.reset();
  LetWorkAsideEnd();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A second upgrade would have found the map upgraded already.
  EXPECT_EQ(Status(), kUpgradedText);
  EXPECT_EQ(ReadFile(map), kMap47);
}

TEST_F(MainWindow, UpgradeErrorIsShownAndTheWindowStaysUsable) {
  const TempDir dir;
  const std::string folder = (dir / "maps.bsp").string();
  // A folder with a map's name exists but cannot be upgraded as a file, which gives a dependable
  // system error whose text the box must carry.
  fs::create_directory(folder);
  AsAfterBrowse(folder);

  QString title, text;
  WhenModalOpens([&](QWidget* box) {
    // The strings are copied out before the box is closed, so the checks below need not touch the
    // box again.
    title = box->windowTitle();
    text = static_cast<QMessageBox*>(box)->text();
    box->close();
  });
  PressUpgrade();

  EXPECT_EQ(title, "Zarnik");
  EXPECT_TRUE(text.contains(QString::fromStdString(folder))) << text.toStdString();
  EXPECT_TRUE(text.contains("Is a directory")) << text.toStdString();
  EXPECT_EQ(Status(), kFailedText);
  EXPECT_EQ(Text1()->text().toStdString(), folder);
  EXPECT_TRUE(Command1()->isEnabled());
  EXPECT_TRUE(Window()->isVisible());
}

TEST_F(MainWindow, ExitEndsTheProgram) {
  EXPECT_EQ(RunUntilProgramEnds([] { QTest::mouseClick(Command2(), Qt::LeftButton); }), 0);
  EXPECT_FALSE(Window()->isVisible());
}

// Closing the window must end the program just as the Exit button does, with the same result of 0.
TEST_F(MainWindow, CloseRequestEndsTheProgramWithoutAsking) {
  EXPECT_EQ(RunUntilProgramEnds([] { Window()->close(); }), 0);
  EXPECT_FALSE(Window()->isVisible());
}

// The program started for the third map of one command opens its window
// two steps down and to the right of where the first one opens.
TEST(WindowPlace, WindowsOfOneCommandOpenStepsApart) {
  std::vector<QPoint> corners;
  for (const char* place : {"0", "2"}) {
    // Places count from 0, so "2" stands for the third map. The variable is set before the form is
    // made and shown.
    setenv("ZARNIK_WINDOW_PLACE", place, 1);
    // The form lives for one pass of the loop, so the first window is gone before the second is
    // looked up by the same name. That is also why this test does without the MainWindow fixture,
    // which would keep a Form1 of its own.
    Form1 form;
    form.Show();
    corners.push_back(Window()->frameGeometry().topLeft());
  }
  // The environment belongs to the whole process, so the place would otherwise reach the windows
  // of later tests.
  unsetenv("ZARNIK_WINDOW_PLACE");
  const QPoint moved = corners[1] - corners[0];
  EXPECT_EQ(moved.x(), moved.y());
  // The size of a step is left open between 16 and 40 pixels, so two steps may come to anything
  // from 32 to 80.
  EXPECT_GE(moved.x(), 2 * 16);
  EXPECT_LE(moved.x(), 2 * 40);
}

TEST_F(MainWindow, ItsIconComesInEverySizeDrawnForIt) {
  const QList<QSize> sizes = Window()->windowIcon().availableSizes();
  for (const int side : {16, 20, 24, 32, 40, 48, 64, 256}) {
    EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
  }
  // The small picture is drawn for its size, not the 32-pixel one shrunk.
  const QImage small = Window()->windowIcon().pixmap(QSize(16, 16)).toImage();
  const QImage shrunk = Window()->windowIcon().pixmap(QSize(32, 32)).toImage().scaled(16, 16);
  // Images of different formats compare as unequal whatever their pixels, so both are brought to
  // one format first. Otherwise the check could pass on the format alone.
  EXPECT_NE(small.convertToFormat(QImage::Format_ARGB32), shrunk.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(MainWindow, EnterAndEscapeDoNothing) {
  // One space counts as no file, so if a key did press Upgrade, the status would change to the
  // no-file text and give it away.
  AsAfterBrowse(" ");
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
    QTest::keyClick(Window()->focusWidget(), key);
    EXPECT_TRUE(Window()->isVisible()) << key;
    EXPECT_EQ(Status(), kAfterBrowseText) << key;
  }
}

TEST_F(MainWindow, ControlsStandWhereTheDesignPutsThem) {
  // Twips over 15: pixels at 96 dots per inch.
  EXPECT_EQ(Window()->size(), QSize(368, 107));
  // Equal limits mean that the user cannot resize the window.
  EXPECT_EQ(Window()->minimumSize(), Window()->maximumSize());
  EXPECT_EQ(Window()->windowTitle(), "Zarnik - Vantrel");
  EXPECT_TRUE(Window()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(Window()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(Window()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(Window()->windowIcon().isNull());

  // An inch has 1440 twips, and 1440 / 96 is 15. The window's width of 368 pixels is thus 5520
  // twips. Each rectangle is x, y, width and height inside the window.
  const std::vector<std::pair<QString, QRect>> controls{
      {"Text1", {16, 8, 273, 19}},    {"Command3", {296, 8, 49, 21}},  {"Label1", {16, 32, 329, 33}},
      {"Command1", {16, 72, 73, 25}}, {"Command2", {160, 72, 73, 25}}, {"Image1", {256, 72, 88, 31}},
  };
  for (const auto& [name, geometry] : controls) {
    QWidget* control = Control<QWidget>("Form1", name);
    ASSERT_NE(control, nullptr) << name.toStdString();
    EXPECT_EQ(control->geometry(), geometry) << name.toStdString();
  }
  EXPECT_EQ(Command3()->text(), "Browse");
  EXPECT_EQ(Command1()->text(), "Upgrade");
  EXPECT_EQ(Command2()->text(), "Exit");
  for (QPushButton* button : {Command1(), Command2(), Command3()}) EXPECT_FALSE(button->isDefault());
  EXPECT_TRUE(Text1()->isReadOnly());
}

TEST_F(MainWindow, ColoursPointerAndStatusLineStyle) {
  EXPECT_EQ(Window()->palette().color(QPalette::Window), QColor(46, 54, 54));
  QLabel* status = Label1();
  // Without this the label would let the window's dark colour show through, and its own Window
  // colour would not be painted.
  EXPECT_TRUE(status->autoFillBackground());
  EXPECT_EQ(status->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
  EXPECT_EQ(status->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::ButtonText));
  EXPECT_EQ(status->frameShape(), QFrame::Box);
  EXPECT_EQ(status->lineWidth(), 1);
  EXPECT_TRUE(status->wordWrap());
  // The mask drops the vertical flags, so only the horizontal centring is checked.
  EXPECT_EQ(status->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

  QLabel* banner = Image1();
  EXPECT_EQ(banner->pixmap().size(), QSize(88, 31));
  EXPECT_EQ(banner->cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(banner->toolTip().isEmpty());
}

TEST_F(MainWindow, TabGoesUpgradePathExitBrowse) {
  // Tab passes over disabled controls, and Upgrade starts out disabled.
  Command1()->setEnabled(true);
  EXPECT_EQ(TabOrderFrom(Command1()), (std::vector<QString>{"Command1", "Text1", "Command2", "Command3"}));
  EXPECT_EQ(Label1()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(Image1()->focusPolicy(), Qt::NoFocus);
}

// How many lines `text` takes when wrapped at spaces to `width`.
int WrappedLines(const QFont& font, int width, const QString& text) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  int lines = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width decides how much text this line takes, so it must be set before the next
    // createLine, which goes on from where this one ended. Once the text is used up, createLine
    // returns an invalid line and the loop stops.
    line.setLineWidth(width);
    ++lines;
  }
  layout.endLayout();
  return lines;
}

TEST_F(MainWindow, EveryStatusTextFitsTheStatusLineInTwoLines) {
  QLabel* status = Label1();
  const QRect room = status->contentsRect();
  for (const char* text : {kStartText, kAfterBrowseText, kNoFileText, kUpgradedText, kUnchangedText, kFailedText}) {
    EXPECT_LE(WrappedLines(status->font(), room.width(), text), 2) << text;
    // The text is wrapped to the width of room, but the result may be taller than room, which is
    // what the next check looks for.
    const QRect needed = QFontMetrics(status->font()).boundingRect(room, Qt::TextWordWrap | Qt::AlignCenter, text);
    EXPECT_LE(needed.height(), room.height()) << text;
  }
}

TEST_F(MainWindow, ButtonCaptionsFitTheirButtons) {
  for (QPushButton* button : {Command1(), Command2(), Command3()}) {
    // Leaves 8 pixels for the button's edges: on Browse, 49 pixels wide, the caption must stay
    // under 41.
    EXPECT_LT(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width() - 8)
        << button->objectName().toStdString();
  }
}

// A platform theme with a larger desktop font gives it to the program
// after its windows are made; the windows grow so that every text fits.
class LargeFont : public MainWindow, public testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    // The window is shown first, so the font change reaches a window that is already laid out.
    MainWindow::SetUp();
    QFont large = QApplication::font();
    large.setPointSizeF(GetParam());
    QApplication::setFont(large);
    // The window takes up the new font while handling events, so they must run before a test
    // measures anything.
    LetEventsRun();
  }
  // The application font is shared by the whole process and would otherwise stay large for the
  // tests that follow.
  void TearDown() override { QApplication::setFont(design_font_); }

  // Initialised when the fixture is constructed, before SetUp changes the font, so it holds the
  // font to go back to.
  const QFont design_font_ = QApplication::font();
};

TEST_P(LargeFont, EveryTextFitsItsControl) {
  EXPECT_EQ(Label1()->font().pointSizeF(), GetParam());
  EXPECT_GT(Window()->width(), 368);
  EXPECT_EQ(Window()->minimumSize(), Window()->maximumSize());
  const QRect room = Label1()->contentsRect();
  for (const char* text : {kStartText, kAfterBrowseText, kNoFileText, kUpgradedText, kUnchangedText, kFailedText}) {
    const QRect needed = QFontMetrics(Label1()->font()).boundingRect(room, Qt::TextWordWrap | Qt::AlignCenter, text);
    EXPECT_LE(needed.height(), room.height()) << text;
  }
  for (QPushButton* button : {Command1(), Command2(), Command3()}) {
    EXPECT_LT(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width() - 8)
        << button->objectName().toStdString();
  }
  EXPECT_LE(QFontMetrics(Text1()->font()).height(), Text1()->contentsRect().height());
  // Only direct children, because their geometry is given in the window's own coordinates, the
  // same ones that rect() uses.
  for (QWidget* control : Window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(Window()->rect().contains(control->geometry())) << control->objectName().toStdString();
  }
  // The banner grows with the rest of the design.
  const double scale = GetParam() / 8;
  // The design is made for 8 points. At 11 points the scale is 1.375, so the width is 506 and the
  // banner 121 by 42.625; at 14 points it is 1.75, giving 644 and 154 by 54.25. The tolerance of 1
  // allows for rounding to whole pixels.
  EXPECT_NEAR(Window()->width(), 368 * scale, 1);
  EXPECT_NEAR(Image1()->width(), 88 * scale, 1);
  EXPECT_NEAR(Image1()->pixmap().deviceIndependentSize().height(), 31 * scale, 1);
}

INSTANTIATE_TEST_SUITE_P(Points, LargeFont, testing::Values(11.0, 14.0),
                         [](const testing::TestParamInfo<double>& points) {
                           // Test names may hold no dot, so 11.0 is cut to 11 and gives
                           // "11Points". Sizes that differ only in their fraction would get the
                           // same name.
                           return std::to_string(static_cast<int>(points.param)) + "Points";
                         });

}  // namespace
}  // namespace zarnik::test
