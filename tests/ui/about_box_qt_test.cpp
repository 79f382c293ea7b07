// What only Qt's About box has: its kind of window, its fonts and
// palette, the link handed to the desktop's opener, and the pictures of the
// pointer and the icon.

#include <gtest/gtest.h>

#include <QBitmap>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "about/module1.h"
#include "build_info.h"
#include "main_window_controls.h"
#include "support/case_name.h"
#include "support/files.h"
#include "ui/form1.h"
#include "ui/shared/windows_under_test.h"
#include "ui/toolkit/contrast.h"

namespace zarnik::test {

namespace {

// Looks the box up anew on each call, so a test must open it first.
QWidget* About() { return TopLevel("frmAbout"); }

TEST_F(AboutBox, IsANonModalDialogOfItsOwnOnTheButtonFace) {
  ClickBanner();
  QWidget* about = About();
  EXPECT_EQ(about->windowModality(), Qt::NonModal);
  EXPECT_EQ(about->parentWidget(), nullptr);
  // The flags also hold title bar and button hints, so the window type is masked out before
  // comparing.
  EXPECT_EQ(about->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_FALSE(about->windowIcon().isNull());
  // The ground is the application's Button colour, not its Window colour. The dark scheme test
  // below gives the two different values to tell them apart.
  EXPECT_EQ(about->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
}

TEST_F(AboutBox, FontsAndColours) {
  ClickBanner();
  auto* title = Control<QLabel>("frmAbout", "lblTitle");
  auto* version = Control<QLabel>("frmAbout", "lblVersion");
  auto* link = Control<QLabel>("frmAbout", "Label1");

  EXPECT_EQ(title->font().family(), "MS Sans Serif");
  EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 13.5);
  EXPECT_FALSE(title->font().bold());
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0, 0, 0));

  // The version line follows the application's font and button text colour, while the title and
  // the link have fonts of their own.
  EXPECT_EQ(version->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::ButtonText));
  EXPECT_EQ(version->font(), QApplication::font());

  EXPECT_TRUE(Control<QLabel>("frmAbout", "lblDisclaimer")->wordWrap());

  EXPECT_EQ(link->font().family(), "Arial");
  EXPECT_DOUBLE_EQ(link->font().pointSizeF(), 8.25);
  EXPECT_FALSE(link->font().underline());
  EXPECT_FALSE(link->font().bold());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(link->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// Stands in for the desktop's opener for the length of a test: the whole
// PATH is a folder that holds an xdg-open doing what `script` says (none
// when it is empty), with "$1" the address and $RECORD a file it may write.
class Opener {
 public:
  // The old PATH is saved before the body replaces it. As the new PATH holds nothing but this
  // folder, a script can use only what the shell has built in, such as printf, echo, kill and
  // exit.
  explicit Opener(const std::string& script) : path_(qgetenv("PATH")) {
    if (!script.empty()) {
      const std::filesystem::path xdg_open = dir_ / "xdg-open";
      WriteFile(xdg_open, "#!/bin/sh\nRECORD='" + (dir_ / "opened").string() + "'\n" + script + "\n");
      std::filesystem::permissions(xdg_open, std::filesystem::perms::owner_all);
    }
    // Replacing PATH instead of adding to its front keeps the desktop's real opener and browsers
    // from being found there, also in the case with no script.
    qputenv("PATH", QByteArray::fromStdString(dir_.path().string()));
  }
  ~Opener() { qputenv("PATH", path_); }
  // A copy would put PATH back a second time, possibly while another Opener is in force.
  Opener(const Opener&) = delete;
  Opener& operator=(const Opener&) = delete;

  // The addresses handed to it, once each opener it ran has ended and the
  // program has seen it end.
  std::string Opened() const {
    // Waiting comes first because the script writes its record while the test runs on; reading at
    // once could miss it.
    EXPECT_TRUE(WaitUntil([] { return !HasChildProcesses(); })) << "an opener did not end";
    const std::filesystem::path record = dir_ / "opened";
    // A missing record gives "", which a script that ran and wrote its line can't give.
    return std::filesystem::exists(record) ? ReadFile(record) : "";
  }

 private:
  // Linux lists children under the thread that started them, so every thread of this process is
  // looked at. A child that has ended stays listed until it is reaped, so an empty list also shows
  // that the program has collected its status.
  static bool HasChildProcesses() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      if (!ReadFile(task.path() / "children").empty()) return true;
    }
    return false;
  }

  const TempDir dir_;
  const QByteArray path_;
};

// Records every modal box that opens while it lives, and closes it.
class ModalBoxes {
 public:
  // A modal box runs an event loop of its own, which blocks the code that opened it but still
  // fires this timer. That lets the test close the box without a user. The poll is every 10 ms,
  // and modal windows other than a QMessageBox are left alone.
  ModalBoxes() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        // The contents are copied before the box is closed, as the box may be gone by the time a
        // test looks.
        shown.push_back({box->windowTitle(), box->text(), box->icon()});
        box->done(QMessageBox::Ok);
      }
    });
    timer_.start(10);
  }

  struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon;
  };
  std::vector<Box> shown;

 private:
  // Declared after `shown`, so it is destroyed first and can't fire into a vector that is already
  // gone.
  QTimer timer_;
};

TEST_F(AboutBox, LinkOpensTheMakersPage) {
  // The script appends, so a link opened twice would leave two lines and fail the comparison
  // below.
  const Opener opener("printf '%s\\n' \"$1\" >>\"$RECORD\"");
  const ModalBoxes boxes;
  ClickBanner();
  QLabel* link = Control<QLabel>("frmAbout", "Label1");
  EXPECT_EQ(link->text(), kMakerUrl);
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(opener.Opened(), std::string(kMakerUrl) + "\n");
  // The opener has ended by now; this gives an error box, if one were due, the chance to appear
  // and be recorded before the check that none did.
  LetEventsRun();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(About()->isVisible());
}

// One way for the opener to fail, and the text expected after "Reason: " in the error box.
struct FailedOpenerCase {
  std::string name;
  std::string script;  // of xdg-open; none when empty
  std::string reason;
};

// GoogleTest prints a failing case through this operator, which gives its name instead of its raw
// bytes.
std::ostream& operator<<(std::ostream& out, const FailedOpenerCase& c) { return out << c.name; }

class LinkWithoutABrowser : public AboutBox, public testing::WithParamInterface<FailedOpenerCase> {};

TEST_P(LinkWithoutABrowser, SaysInAnErrorBoxThatThePageCannotBeOpened) {
  const Opener opener(GetParam().script);
  const ModalBoxes boxes;
  ClickBanner();
  QTest::mouseClick(Control<QLabel>("frmAbout", "Label1"), Qt::LeftButton);
  // How the opener ended is known only some time after the click, so the box has to be waited for.
  // ModalBoxes closes it as soon as it has recorded it.
  EXPECT_TRUE(WaitUntil([&] { return !boxes.shown.empty(); }));
  // An assertion that stops the test, since the lines below index the first box.
  ASSERT_EQ(boxes.shown.size(), 1U);
  EXPECT_EQ(boxes.shown[0].title, kProductName);
  EXPECT_EQ(boxes.shown[0].text, QString::fromStdString("The web page could not be opened.\n\nAddress: " +
                                                        std::string(kMakerUrl) + "\nReason: " + GetParam().reason));
  EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(About()->isVisible());
}

// Statuses 3 and 4 come with an explanation, while 9 gives the bare number. What the first script
// writes to its error output is not part of the expected reason. "kill -KILL $$" makes the shell
// end itself by a signal, so there is no exit status to report.
INSTANTIATE_TEST_SUITE_P(Cases, LinkWithoutABrowser,
                         testing::ValuesIn(std::vector<FailedOpenerCase>{
                             {"NoMethodAvailable",
                              "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3",
                              "xdg-open ended with status 3: A required tool could not be found."},
                             {"ActionFailed", "exit 4", "xdg-open ended with status 4: The action failed."},
                             {"OtherStatus", "exit 9", "xdg-open ended with status 9."},
                             {"KilledBySignal", "kill -KILL $$", "xdg-open was ended by a signal."},
                             {"NoOpenerAndNoBrowser", "", "No program to open web pages with was found."},
                         }),
                         CaseName());

struct ShellCase {
  std::string name;
  std::string target;
  std::string handed_on;  // what the opener is given; "" when it is not run
};

std::ostream& operator<<(std::ostream& out, const ShellCase& c) { return out << c.name; }

class ShellOpenTargets : public AboutBox, public testing::WithParamInterface<ShellCase> {};

TEST_P(ShellOpenTargets, OnlyWebAddressesAreHandedOn) {
  const Opener opener("printf '%s\\n' \"$1\" >>\"$RECORD\"");
  ShellOpen(form_, GetParam().target, 1);
  // The script ends its record with a newline even for an empty address, so "" can only mean that
  // nothing was recorded.
  EXPECT_EQ(opener.Opened(), GetParam().handed_on.empty() ? "" : GetParam().handed_on + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellOpenTargets,
                         testing::ValuesIn(std::vector<ShellCase>{
                             {"Https", "https://vantrel.example/maps", "https://vantrel.example/maps"},
                             {"Http", "http://vantrel.example/", "http://vantrel.example/"},
                             {"UpperCaseScheme", "HTTPS://vantrel.example/", "https://vantrel.example/"},
                             {"LocalFile", "file:///etc/passwd", ""},
                             {"PlainPath", "/usr/bin/xterm", ""},
                             {"Ftp", "ftp://vantrel.example/", ""},
                             {"Mail", "mailto:someone@vantrel.example", ""},
                         }),
                         CaseName());

// The contrast of a label's text with its ground as shown: the ground is
// the colour of the label's corner, the text the pixel that stands out
// from it most.
double ShownContrast(QWidget* label) {
  // Relies on the label's text not reaching its top left pixel.
  const QImage shot = label->grab().toImage();
  const QRgb ground = shot.pixel(0, 0);
  // Packs red into the lowest byte, the reverse of QRgb's order: red 0x09, green 0x86 and blue
  // 0xD3 become 0xD38609.
  const auto colour = [](QRgb rgb) { return static_cast<ui::Colour>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16); };
  // 1 is the contrast of a colour with itself, so a label whose text can't be told from its ground
  // returns 1. Taking the largest value passes over the blended pixels at the edges of the
  // letters, which lie between the two colours.
  double most = 1;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x)
      most = std::max(most, ui::ContrastRatio(colour(shot.pixel(x, y)), colour(ground)));
  }
  return most;
}

// A dark scheme's colours, as a platform theme gives them: light text on
// a dark button face, and a link colour too dim for it.
QPalette DarkPalette() {
  // Starts from the current palette, so the roles not set here keep their colours.
  QPalette dark = QApplication::palette();
  dark.setColor(QPalette::Window, QColor(0x22, 0x20, 0x20));
  dark.setColor(QPalette::Button, QColor(0x42, 0x42, 0x45));
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Link, QColor(0x09, 0x86, 0xd3));
  return dark;
}

TEST_F(AboutBox, EveryTextReadsOnADarkScheme) {
  // The palette belongs to the whole application, so it is kept and put back at the end for the
  // tests that follow. The checks in between use EXPECT, which carries on after a failure and so
  // still reaches the restoring line.
  const QPalette light = QApplication::palette();
  // Set before the box is opened, so that the box is built under the dark scheme.
  QApplication::setPalette(DarkPalette());
  ClickBanner();
  for (const char* name : {"lblTitle", "lblVersion", "lblDisclaimer", "Label1"}) {
    EXPECT_GE(ShownContrast(Control<QWidget>("frmAbout", name)), ui::kReadableContrast) << name;
  }
  EXPECT_EQ(About()->palette().color(QPalette::Window), QColor(0x42, 0x42, 0x45));
  QApplication::setPalette(light);
}

TEST_F(AboutBox, LinkHasTheHandPointerAndThePictureTheIcon) {
  ClickBanner();
  const QCursor pointer = Control<QLabel>("frmAbout", "Label1")->cursor();
  EXPECT_EQ(pointer.shape(), Qt::BitmapCursor);
  // The hot spot is the pixel that does the pointing, and the check at (1, 2) below shows that the
  // hand is drawn there.
  EXPECT_EQ(pointer.hotSpot(), QPoint(1, 2));
  const QImage hand = pointer.pixmap().toImage();
  EXPECT_EQ(hand.size(), QSize(32, 32));
  EXPECT_TRUE(hand.hasAlphaChannel());
  EXPECT_EQ(qAlpha(hand.pixel(31, 31)), 0);  // clear far from the hand
  EXPECT_EQ(qAlpha(hand.pixel(1, 2)), 255);  // the fingertip is drawn
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const QRgb pixel = hand.pixel(x, y);
      // A fully clear pixel shows no colour, so its value is not checked. Those that show must be
      // black or white, with no grey between.
      if (qAlpha(pixel) != 0) {
        EXPECT_TRUE(qGray(pixel) == 0 || qGray(pixel) == 255) << x << ',' << y;
      }
    }
  }

  auto* picture = Control<QLabel>("frmAbout", "Picture1");
  EXPECT_EQ(picture->pixmap().size(), QSize(32, 32));
  EXPECT_TRUE(picture->pixmap().hasAlpha());
  EXPECT_EQ(picture->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(picture->frameWidth(), 2);
}

}  // namespace
}  // namespace zarnik::test
