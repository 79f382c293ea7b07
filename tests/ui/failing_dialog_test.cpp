/*
 * Tests what the main window shows when the open-file dialog throws, both at the start and after
 * an earlier choice. The tests steer a substitute dialog through two global variables, set before
 * Browse is clicked.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "main_window_controls.h"
#include "ui/form1.h"
#include "ui/status_line_texts.h"

namespace zarnik::test {

extern bool g_dialog_fails;
extern std::string g_next_choice;

namespace {

using namespace form1;

class FailingDialog : public testing::Test {
 protected:
  // The globals outlive each test, so a failure switched on by one would carry into the next. The
  // next choice is not reset; a test that needs one sets it.
  void SetUp() override {
    g_dialog_fails = false;
    form_.Show();
  }

  static void Browse() { QTest::mouseClick(form1::Command3(), Qt::LeftButton); }

  Form1 form_;
};

TEST_F(FailingDialog, AtStartPutsOneSpaceAndLeavesTheRest) {
  g_dialog_fails = true;
  Browse();
  EXPECT_EQ(Text1()->text(), " ");
  EXPECT_FALSE(Command1()->isEnabled());
  EXPECT_EQ(Label1()->text(), kStartText);
}

TEST_F(FailingDialog, AfterAChoicePutsOneSpaceAndUpgradeThenAsksForAFile) {
  g_next_choice = "/maps/q3dm1.bsp";
  Browse();
  ASSERT_EQ(Text1()->text(), "/maps/q3dm1.bsp");

  g_dialog_fails = true;
  Browse();
  EXPECT_EQ(Text1()->text(), " ");
  EXPECT_TRUE(Command1()->isEnabled());
  EXPECT_EQ(Label1()->text(), kAfterBrowseText);

  // The path field holds a single space here, and Upgrade treats that as no file.
  PressUpgrade();
  EXPECT_EQ(Label1()->text(), kNoFileText);
  EXPECT_FALSE(Command1()->isEnabled());
}

}  // namespace
}  // namespace zarnik::test
