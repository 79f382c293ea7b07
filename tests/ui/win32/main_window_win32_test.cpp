// What only the Win32 main window has: its window styles, the kinds of
// controls, the colours they are painted with and their fonts.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "native_windows.h"
#include "ui/form1.h"
#include "ui/shared/windows_under_test.h"

namespace zarnik::test::win32 {
namespace {

HWND Form() { return TopLevel("Form1"); }
HWND Of(const char* name) { return Control("Form1", name); }

TEST_F(MainWindow, IsAToolWindowWithATaskbarButtonAndBothIcons) {
  const HWND form = Form();
  EXPECT_TRUE(HasExStyle(form, WS_EX_TOOLWINDOW));
  EXPECT_TRUE(HasExStyle(form, WS_EX_APPWINDOW));  // its taskbar button
  EXPECT_NE(SendMessageW(form, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(form, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(MainWindow, KindsOfTheControls) {
  EXPECT_EQ(ClassOf(Of("Text1")), "Edit");
  for (const char* name : {"Command3", "Command1", "Command2"}) EXPECT_EQ(ClassOf(Of(name)), "Button") << name;
  EXPECT_EQ(ClassOf(Of("Label1")), "Static");
  EXPECT_TRUE(HasStyle(Of("Label1"), WS_BORDER | SS_CENTER));
  const auto banner = reinterpret_cast<HBITMAP>(SendMessageW(Of("Image1"), STM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP picture{};
  ASSERT_NE(GetObjectW(banner, sizeof picture, &picture), 0);
  EXPECT_EQ(picture.bmWidth, 88);
  EXPECT_EQ(picture.bmHeight, 31);
}

TEST_F(MainWindow, ColoursAndFonts) {
  EXPECT_EQ(BackgroundOf(Form()), RGB(46, 54, 54));
  const Paint status = PaintOf(Of("Label1"));
  EXPECT_EQ(status.text, GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(status.back, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(status.brush, GetSysColor(COLOR_BTNFACE));

  const LOGFONTW font = FontOf(Of("Label1"));
  EXPECT_EQ(FaceOf(font), "MS Shell Dlg 2");
  EXPECT_EQ(font.lfHeight, -11);  // 8 points at 96 dots per inch
  for (const char* name : {"Text1", "Command1", "Command2", "Command3"}) {
    EXPECT_EQ(FaceOf(FontOf(Of(name))), "MS Shell Dlg 2") << name;
  }
}

TEST_F(MainWindow, StatusTextOnOneLineSitsInTheMiddle) {
  // A static control centres only single-line text vertically, so the
  // status line says which its text is whenever the text changes.
  const HWND status = Of("Label1");
  const auto one_line = [status] { return WrapIn(status, TextOf(status)).lines == 1; };
  ASSERT_TRUE(one_line()) << "the start text";
  EXPECT_TRUE(HasStyle(status, SS_CENTERIMAGE));
  form_.ChooseMap(" ");
  Click(Of("Command1"));
  ASSERT_FALSE(one_line()) << "the no-file text";
  EXPECT_FALSE(HasStyle(status, SS_CENTERIMAGE));
}

}  // namespace
}  // namespace zarnik::test::win32
