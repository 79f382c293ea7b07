/*
 * Checks that an exception thrown in a button's handler is caught on its way out, shown in a
 * message box, and followed by the end of the program with status 1 and its window hidden.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QtTest/QTest>
#include <stdexcept>

#include "ui/toolkit/controls.h"
#include "ui/toolkit/window.h"
#include "widgets.h"

namespace zarnik::test {
namespace {

class BrokenWindow final : public ui::Window {
 public:
  BrokenWindow()
      : Window({"BrokenWindow", "Broken", ui::BorderStyle::Dialog, 1500, 1500, ui::Asset::ProgramIcon}),
        Command1(*this, {"Command1", {0, 0, 1095, 375}}, "Break") {
    Command1.OnClick([] { throw std::runtime_error("the handler broke"); });
  }

  ui::PushButton Command1;
};

TEST(TopLevelHandler, ErrorLeavingAHandlerIsShownAndEndsTheProgram) {
  BrokenWindow window;
  window.Show();
  QString title, text;
  // Set up before the event loop starts, as the box opens in the middle of the click and holds it
  // until it is closed.
  WhenModalOpens([&](QWidget* box) {
    title = box->windowTitle();
    text = static_cast<QMessageBox*>(box)->text();
    box->close();
  });
  EXPECT_EQ(
      RunUntilProgramEnds([] { QTest::mouseClick(Control<QPushButton>("BrokenWindow", "Command1"), Qt::LeftButton); }),
      1);
  EXPECT_EQ(title, "Zarnik");
  EXPECT_EQ(text, "the handler broke");
  EXPECT_FALSE(TopLevel("BrokenWindow")->isVisible());
}

}  // namespace
}  // namespace zarnik::test
