// What only Qt's main window has: the icon's sizes, the palette and the
// status line's frame, and the design grown with a platform theme's font.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "main_window_controls.h"
#include "ui/form1.h"
#include "ui/shared/windows_under_test.h"
#include "ui/status_line_texts.h"

namespace zarnik::test {
namespace {

using namespace form1;

TEST_F(MainWindow, ItsIconComesInEverySizeDrawnForIt) {
  const QList<QSize> sizes = Window()->windowIcon().availableSizes();
  for (const int side : {16, 20, 24, 32, 40, 48, 64, 256}) {
    EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
  }
  // The small picture is drawn for its size, not the 32-pixel one shrunk.
  const QImage small = Window()->windowIcon().pixmap(QSize(16, 16)).toImage();
  const QImage shrunk = Window()->windowIcon().pixmap(QSize(32, 32)).toImage().scaled(16, 16);
  EXPECT_NE(small.convertToFormat(QImage::Format_ARGB32), shrunk.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(MainWindow, ColoursPointerAndStatusLineStyle) {
  EXPECT_EQ(Window()->palette().color(QPalette::Window), QColor(46, 54, 54));
  QLabel* status = Label1();
  EXPECT_TRUE(status->autoFillBackground());
  EXPECT_EQ(status->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
  EXPECT_EQ(status->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::ButtonText));
  EXPECT_EQ(status->frameShape(), QFrame::Box);
  EXPECT_EQ(status->lineWidth(), 1);
  EXPECT_TRUE(status->wordWrap());
  EXPECT_EQ(status->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

  QLabel* banner = Image1();
  EXPECT_EQ(banner->pixmap().size(), QSize(88, 31));
  EXPECT_EQ(banner->cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(banner->toolTip().isEmpty());
}

// A platform theme with a larger desktop font gives it to the program
// after its windows are made; the windows grow so that every text fits.
class LargeFont : public MainWindow, public testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    QFont large = QApplication::font();
    large.setPointSizeF(GetParam());
    QApplication::setFont(large);
    LetEventsRun();
  }
  void TearDown() override { QApplication::setFont(design_font_); }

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
  for (QWidget* control : Window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(Window()->rect().contains(control->geometry())) << control->objectName().toStdString();
  }
  // The banner grows with the rest of the design.
  const double scale = GetParam() / 8;
  EXPECT_NEAR(Window()->width(), 368 * scale, 1);
  EXPECT_NEAR(Image1()->width(), 88 * scale, 1);
  EXPECT_NEAR(Image1()->pixmap().deviceIndependentSize().height(), 31 * scale, 1);
}

INSTANTIATE_TEST_SUITE_P(Points, LargeFont, testing::Values(11.0, 14.0),
                         [](const testing::TestParamInfo<double>& points) {
                           return std::to_string(static_cast<int>(points.param)) + "Points";
                         });

}  // namespace
}  // namespace zarnik::test
