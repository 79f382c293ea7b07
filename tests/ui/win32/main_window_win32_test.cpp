// The main window through the real Win32 controls.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/os/wide_text_windows.h"
#include "native_windows.h"
#include "support/case_name.h"
#include "ui/form1.h"
#include "ui/status_line_texts.h"
#include "ui/toolkit/work_aside.h"

namespace zarnik::test::win32 {
namespace {

HWND Form() { return TopLevel("Form1"); }
HWND Of(const char* name) { return Control("Form1", name); }

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    form_.Show();
    LetEventsRun();
  }

  // The state the window is in after a Browse that chose `path`.
  static void AsAfterBrowse(const std::string& path) {
    SetWindowTextW(Of("Text1"), os::Widen(path).c_str());
    EnableWindow(Of("Command1"), TRUE);
    SetWindowTextW(Of("Label1"), os::Widen(kAfterBrowseText).c_str());
  }

  Form1 form_;
};

TEST_F(MainWindow, StartsWithNoPathUpgradeDisabledAndTheStartText) {
  EXPECT_EQ(TextOf(Of("Text1")), "");
  EXPECT_FALSE(IsWindowEnabled(Of("Command1")));
  EXPECT_EQ(TextOf(Of("Label1")), kStartText);
  EXPECT_EQ(GetFocus(), Of("Text1"));
}

TEST_F(MainWindow, IsAFixedToolWindowWithACloseBoxOnly) {
  const HWND form = Form();
  EXPECT_EQ(TextOf(form), "Zarnik - Vantrel");
  EXPECT_TRUE(HasExStyle(form, WS_EX_TOOLWINDOW));
  EXPECT_TRUE(HasExStyle(form, WS_EX_APPWINDOW));  // its taskbar button
  EXPECT_TRUE(HasStyle(form, WS_CAPTION | WS_SYSMENU));
  for (const LONG_PTR absent : {WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) EXPECT_FALSE(HasStyle(form, absent));
  EXPECT_NE(SendMessageW(form, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(form, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(MainWindow, IsCentredOnItsMonitorFrameIncluded) {
  RECT frame;
  GetWindowRect(Form(), &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(Form(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)), 1);
  EXPECT_LE(std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)), 1);
}

// The program started for the third map of one command opens its window
// two steps down and to the right of where the first one opens.
TEST(WindowPlace, WindowsOfOneCommandOpenStepsApart) {
  std::vector<POINT> corners;
  for (const char* place : {"0", "2"}) {
    _putenv_s("ZARNIK_WINDOW_PLACE", place);
    Form1 form;
    form.Show();
    LetEventsRun();
    RECT frame;
    GetWindowRect(Form(), &frame);
    corners.push_back({frame.left, frame.top});
  }
  _putenv_s("ZARNIK_WINDOW_PLACE", "");
  const LONG right = corners[1].x - corners[0].x;
  EXPECT_EQ(right, corners[1].y - corners[0].y);
  EXPECT_GE(right, 2 * 16);
  EXPECT_LE(right, 2 * 40);
}

TEST_F(MainWindow, ControlsStandWhereTheDesignPutsThem) {
  const SIZE client = ClientSizeOf(Form());
  EXPECT_EQ(client.cx, 368);
  EXPECT_EQ(client.cy, 107);
  const std::vector<std::pair<const char*, Place>> controls{
      {"Text1", {16, 8, 273, 19}},    {"Command3", {296, 8, 49, 21}},  {"Label1", {16, 32, 329, 33}},
      {"Command1", {16, 72, 73, 25}}, {"Command2", {160, 72, 73, 25}}, {"Image1", {256, 72, 88, 31}},
  };
  for (const auto& [name, place] : controls) {
    ASSERT_NE(Of(name), nullptr) << name;
    EXPECT_EQ(PlaceOf(Of(name)), place) << name;
  }
}

TEST_F(MainWindow, KindsAndTextsOfTheControls) {
  EXPECT_EQ(ClassOf(Of("Text1")), "Edit");
  EXPECT_TRUE(HasStyle(Of("Text1"), ES_READONLY));
  for (const auto& [name, caption] : std::vector<std::pair<const char*, const char*>>{
           {"Command3", "Browse"}, {"Command1", "Upgrade"}, {"Command2", "Exit"}}) {
    EXPECT_EQ(ClassOf(Of(name)), "Button") << name;
    EXPECT_EQ(TextOf(Of(name)), caption);
    // No default button: Enter presses nothing in the main window.
    EXPECT_FALSE(HasStyle(Of(name), BS_DEFPUSHBUTTON)) << name;
  }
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

TEST_F(MainWindow, TabGoesUpgradePathExitBrowse) {
  EnableWindow(Of("Command1"), TRUE);
  EXPECT_EQ(TabOrderFrom(Form(), Of("Command1")),
            (std::vector<std::string>{"Command1", "Text1", "Command2", "Command3"}));
  SetFocus(Of("Command1"));
  PressKey(Of("Command1"), VK_TAB);
  EXPECT_EQ(GetFocus(), Of("Text1"));
}

TEST_F(MainWindow, EnterAndEscapeOnThePathFieldDoNothing) {
  AsAfterBrowse(" ");
  SetFocus(Of("Text1"));
  PressKey(Of("Text1"), VK_RETURN);
  PressKey(Of("Text1"), VK_ESCAPE);
  EXPECT_TRUE(IsWindowVisible(Form()));
  EXPECT_EQ(TextOf(Of("Label1")), kAfterBrowseText);
}

TEST_F(MainWindow, StatusTextOnOneLineSitsInTheMiddle) {
  // A static control centres only single-line text vertically, so the
  // status line says which its text is whenever the text changes.
  const HWND status = Of("Label1");
  const auto one_line = [status] { return WrapIn(status, TextOf(status)).lines == 1; };
  ASSERT_TRUE(one_line()) << "the start text";
  EXPECT_TRUE(HasStyle(status, SS_CENTERIMAGE));
  AsAfterBrowse(" ");
  Click(Of("Command1"));
  ASSERT_FALSE(one_line()) << "the no-file text";
  EXPECT_FALSE(HasStyle(status, SS_CENTERIMAGE));
}

struct GuardCase {
  std::string name;
  std::string path_field;
};

std::ostream& operator<<(std::ostream& out, const GuardCase& c) { return out << c.name; }

class UpgradeGuard : public MainWindow, public testing::WithParamInterface<GuardCase> {};

TEST_P(UpgradeGuard, NoFileAsksForOneAndDisablesUpgrade) {
  AsAfterBrowse(GetParam().path_field);
  Click(Of("Command1"));
  EXPECT_EQ(TextOf(Of("Label1")), kNoFileText);
  EXPECT_FALSE(IsWindowEnabled(Of("Command1")));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeGuard,
                         testing::ValuesIn(std::vector<GuardCase>{{"Empty", ""}, {"OneSpace", " "}}), CaseName());

TEST_F(MainWindow, UpgradeTwiceUpgradesThenLeavesTheMap) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring map = std::wstring(folder) + L"zarnik main window \u00e9.bsp";
  const HANDLE file = CreateFileW(map.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "IBSP.body", 9, &written, nullptr);
  CloseHandle(file);

  AsAfterBrowse(os::Narrow(map));
  Click(Of("Command1"));
  EXPECT_EQ(TextOf(Of("Label1")), kUpgradedText);
  Click(Of("Command1"));
  EXPECT_EQ(TextOf(Of("Label1")), kUnchangedText);
  EXPECT_TRUE(IsWindowEnabled(Of("Command1")));
  DeleteFileW(map.c_str());
}

// The map is held open without sharing for a while, as another program
// would; meanwhile the window goes on handling messages under the wait
// cursor, and takes no second Upgrade and no other map.
TEST_F(MainWindow, AnswersWhileTheUpgradeWaitsForAMapInUse) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring map = std::wstring(folder) + L"zarnik map in use.bsp";
  const HANDLE file = CreateFileW(map.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "IBSP.body", 9, &written, nullptr);
  AsAfterBrowse(os::Narrow(map));
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);

  ClickAndGoOn(Of("Command1"));
  EXPECT_EQ(GetCursor(), wait);
  static bool timer_ran = false;
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    timer_ran = true;
  });
  EXPECT_TRUE(WaitUntil([] { return timer_ran; }));
  ClickAndGoOn(Of("Command1"));
  form_.ChooseMap(os::Narrow(std::wstring(folder) + L"zarnik other.bsp"));
  EXPECT_EQ(TextOf(Of("Label1")), kAfterBrowseText);
  EXPECT_EQ(TextOf(Of("Text1")), os::Narrow(map));

  CloseHandle(file);
  EXPECT_TRUE(WaitUntil([] { return !ui::Busy(); }));
  EXPECT_NE(GetCursor(), wait);
  // A second upgrade would have found the map upgraded already.
  EXPECT_EQ(TextOf(Of("Label1")), kUpgradedText);
  DeleteFileW(map.c_str());
}

TEST_F(MainWindow, UpgradeFailureShowsTheErrorBoxOwnedByTheWindow) {
  const std::string missing = "Z:\\no such folder\\map.bsp";
  AsAfterBrowse(missing);
  std::string title, text;
  HWND owner = nullptr;
  HICON icon = nullptr;
  WhenModalOpens([&](HWND box) {
    title = TextOf(box);
    text = TextOf(GetDlgItem(box, 0xFFFF));
    owner = GetWindow(box, GW_OWNER);
    icon = reinterpret_cast<HICON>(SendDlgItemMessageW(box, 0x0440, STM_GETICON, 0, 0));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  Click(Of("Command1"));
  EXPECT_EQ(title, "Zarnik");
  EXPECT_NE(text.find("File: " + missing), std::string::npos) << text;
  EXPECT_NE(text.find("Reason: "), std::string::npos) << text;
  EXPECT_EQ(owner, Form());
  EXPECT_EQ(icon, LoadIconW(nullptr, IDI_ERROR));
  EXPECT_EQ(TextOf(Of("Label1")), kFailedText);
  EXPECT_TRUE(IsWindowVisible(Form()));
}

TEST_F(MainWindow, ExitEndsTheProgram) {
  EXPECT_EQ(RunUntilProgramEnds([] { Click(Of("Command2")); }), 0);
  EXPECT_FALSE(IsWindowVisible(Form()));
}

TEST_F(MainWindow, CloseBoxEndsTheProgram) {
  EXPECT_EQ(RunUntilProgramEnds([] { PostMessageW(Form(), WM_SYSCOMMAND, SC_CLOSE, 0); }), 0);
  EXPECT_FALSE(IsWindowVisible(Form()));
}

TEST_F(MainWindow, EveryStatusTextFitsTheStatusLineInTwoLines) {
  const HWND status = Of("Label1");
  const SIZE room = ClientSizeOf(status);
  for (const char* text : {kStartText, kAfterBrowseText, kNoFileText, kUpgradedText, kUnchangedText, kFailedText}) {
    const Wrapped wrapped = WrapIn(status, text);
    EXPECT_LE(wrapped.lines, 2) << text;
    EXPECT_LE(wrapped.height, room.cy) << text;
  }
}

TEST_F(MainWindow, ButtonCaptionsFitTheirButtons) {
  for (const char* name : {"Command1", "Command2", "Command3"}) {
    EXPECT_LT(TextWidthIn(Of(name), TextOf(Of(name))), ClientSizeOf(Of(name)).cx - 8) << name;
  }
}

}  // namespace
}  // namespace zarnik::test::win32
