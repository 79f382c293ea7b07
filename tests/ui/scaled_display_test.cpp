// The windows on a display of 1.5 device pixels to the design's pixel (144
// dots per inch): the banner, the icon's picture and the link pointer are
// the ones drawn for that scale, not the design's pixels repeated.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QtTest/QTest>

#include "main_window_controls.h"
#include "ui/form1.h"

namespace zarnik::test {
namespace {

using namespace form1;

QImage AsDrawn(const char* file) { return QImage(file).convertToFormat(QImage::Format_ARGB32); }

TEST(ScaledDisplay, ShowsThePicturesDrawnForItsScale) {
  Form1 form;
  form.Show();
  ASSERT_DOUBLE_EQ(Window()->devicePixelRatioF(), 1.5) << "run with QT_SCALE_FACTOR=1.5";

  const QPixmap banner = Image1()->pixmap();
  EXPECT_EQ(banner.size(), QSize(132, 47));
  EXPECT_EQ(banner.deviceIndependentSize().toSize(), QSize(88, 31));
  EXPECT_EQ(banner.toImage().convertToFormat(QImage::Format_ARGB32), AsDrawn(":/assets/banner@1.5x.gif"));

  QTest::mouseClick(Image1(), Qt::LeftButton);
  const QPixmap pointer = Control<QLabel>("frmAbout", "Label1")->cursor().pixmap();
  EXPECT_EQ(pointer.size(), QSize(48, 48));
  EXPECT_EQ(Control<QLabel>("frmAbout", "Label1")->cursor().hotSpot(), QPoint(1, 2));
  EXPECT_EQ(Control<QLabel>("frmAbout", "Picture1")->pixmap().size(), QSize(48, 48));
}

}  // namespace
}  // namespace zarnik::test
