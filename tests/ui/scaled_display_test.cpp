// The windows on a display of 1, 1.5 or 2 device pixels to the design's
// pixel (QT_SCALE_FACTOR, one run each) and with a font 1.25 and 1.5 times
// the design's: the banner, the icon's picture and the link pointer are the
// ones drawn for the scale, not the design's pixels repeated, and the
// design grows with the font as a whole, so that the banner, the status
// line and the buttons still line up and the link's and the title's fonts
// grow too.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "build_info.h"
#include "main_window_controls.h"
#include "support/case_name.h"
#include "ui/form1.h"

namespace zarnik::test {
namespace {

using namespace form1;

QImage AsDrawn(const char* file) { return QImage(file).convertToFormat(QImage::Format_ARGB32); }

struct DisplayCase {
  qreal ratio;
  QSize banner;  // in device pixels
  const char* banner_drawing;
  int pointer;  // its side, in device pixels
  int icon;
};

const std::vector<DisplayCase> kDisplays{
    {1, {88, 31}, ":/assets/banner.gif", 32, 32},
    {1.5, {132, 47}, ":/assets/banner@1.5x.gif", 48, 48},
    {2, {176, 62}, ":/assets/banner@2x.gif", 64, 64},
};

const DisplayCase& ThisDisplay() {
  for (const DisplayCase& display : kDisplays) {
    if (display.ratio == Window()->devicePixelRatioF()) return display;
  }
  static const DisplayCase none{};
  ADD_FAILURE() << "no case for " << Window()->devicePixelRatioF() << " device pixels to the pixel";
  return none;
}

TEST(ScaledDisplay, ShowsThePicturesDrawnForItsScale) {
  Form1 form;
  form.Show();
  const DisplayCase& display = ThisDisplay();

  const QPixmap banner = Image1()->pixmap();
  EXPECT_EQ(banner.size(), display.banner);
  EXPECT_EQ(banner.deviceIndependentSize().toSize(), QSize(88, 31));
  EXPECT_EQ(banner.toImage().convertToFormat(QImage::Format_ARGB32), AsDrawn(display.banner_drawing));

  QTest::mouseClick(Image1(), Qt::LeftButton);
  const QPixmap pointer = Control<QLabel>("frmAbout", "Label1")->cursor().pixmap();
  EXPECT_EQ(pointer.size(), QSize(display.pointer, display.pointer));
  EXPECT_EQ(Control<QLabel>("frmAbout", "Label1")->cursor().hotSpot(), QPoint(1, 2));
  EXPECT_EQ(Control<QLabel>("frmAbout", "Picture1")->pixmap().size(), QSize(display.icon, display.icon));
}

// The program's font at a size of the desktop's choice for the length of
// a test, as a platform theme sets it.
class FontOfSize {
 public:
  explicit FontOfSize(double points) : before_(QApplication::font()) {
    QFont font = before_;
    font.setPointSizeF(points);
    QApplication::setFont(font);
  }
  ~FontOfSize() { QApplication::setFont(before_); }
  FontOfSize(const FontOfSize&) = delete;
  FontOfSize& operator=(const FontOfSize&) = delete;

 private:
  const QFont before_;
};

struct FontCase {
  std::string name;
  double points;
  double scale;  // of the font's size over the design's 8 points
};

std::ostream& operator<<(std::ostream& out, const FontCase& c) { return out << c.name; }

class LargerFont : public testing::TestWithParam<FontCase> {};

QRect Place(const char* window, const char* name) { return Control<QWidget>(window, name)->geometry(); }

// The right edge just past a control, as the design counts it.
int RightOf(const QRect& place) { return place.x() + place.width(); }

TEST_P(LargerFont, MainWindowGrowsAsAWholeAndStillLinesUp) {
  const FontOfSize font(GetParam().points);
  Form1 form;
  form.Show();
  // The scale the window took, from its width; the font's metrics, which it
  // is measured by, make it near the sizes' ratio.
  const double scale = Window()->width() / 368.0;
  EXPECT_NEAR(scale, GetParam().scale, 0.04);
  EXPECT_NEAR(Window()->height(), 107 * scale, 1);

  const QRect status = Place("Form1", "Label1");
  const QRect banner = Place("Form1", "Image1");
  const QRect upgrade = Place("Form1", "Command1");
  const QRect exit = Place("Form1", "Command2");
  const QRect browse = Place("Form1", "Command3");
  // In the design the banner ends one pixel inside the status line's right
  // edge, on the buttons' top; Browse ends where the status line does.
  EXPECT_NEAR(RightOf(status) - RightOf(banner), scale, 1);
  EXPECT_EQ(banner.y(), upgrade.y());
  EXPECT_EQ(exit.y(), upgrade.y());
  EXPECT_NEAR(RightOf(browse), RightOf(status), 1);
  EXPECT_EQ(upgrade.x(), status.x());

  // The banner fills its place, drawn for the display and the font.
  const QPixmap picture = Image1()->pixmap();
  EXPECT_NEAR(picture.deviceIndependentSize().width(), 88 * scale, 1);
  EXPECT_NEAR(picture.deviceIndependentSize().height(), 31 * scale, 1);
  EXPECT_NEAR(banner.width(), 88 * scale, 1);
}

TEST_P(LargerFont, LinkTitleAndIconGrowWithIt) {
  const FontOfSize font(GetParam().points);
  Form1 form;
  form.Show();
  const double scale = Window()->width() / 368.0;
  QTest::mouseClick(Image1(), Qt::LeftButton);
  auto* link = Control<QLabel>("frmAbout", "Label1");
  EXPECT_EQ(link->font().family(), "Arial");
  EXPECT_NEAR(link->font().pointSizeF(), 8.25 * scale, 0.05);
  EXPECT_LE(QFontMetrics(link->font()).horizontalAdvance(kMakerUrl), link->width());
  EXPECT_NEAR(Control<QLabel>("frmAbout", "lblTitle")->font().pointSizeF(), 13.5 * scale, 0.05);
  // The icon's picture in a frame of two pixels each side.
  const QRect icon = Place("frmAbout", "Picture1");
  EXPECT_NEAR(icon.width(), 32 * scale + 4, 1);
  EXPECT_EQ(icon.width(), icon.height());
  EXPECT_EQ(Place("frmAbout", "cmdOK").x(), Place("frmAbout", "Label1").x());
}

INSTANTIATE_TEST_SUITE_P(Cases, LargerFont,
                         testing::ValuesIn(std::vector<FontCase>{
                             {"Design", 8, 1},
                             {"OneAndAQuarter", 10, 1.25},
                             {"OneAndAHalf", 12, 1.5},
                         }),
                         CaseName());

}  // namespace
}  // namespace zarnik::test
