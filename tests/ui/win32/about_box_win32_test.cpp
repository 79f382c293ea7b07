// What only the Win32 About box has: its owner and window styles, its
// fonts and colours, the link handed to the program registered for web
// addresses, and the pictures of the pointer and the icon.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "build_info.h"
#include "engine/os/windows_error.h"
#include "native_windows.h"
#include "support/case_name.h"
#include "support/files.h"
#include "ui/form1.h"
#include "ui/shared/windows_under_test.h"

namespace zarnik::test::win32 {
namespace {

// Looked up on every call and not stored, because tests destroy the box and open another, which
// would leave a kept handle stale.
HWND About() { return TopLevel("frmAbout"); }
HWND Of(const char* name) { return Control("frmAbout", name); }

TEST_F(AboutBox, IsOwnedByAHiddenWindowOffTheTaskbar) {
  ClickBanner();
  // Owned by a hidden window of the program's own, which keeps it off the
  // taskbar, and not by the main window, so the two stack freely.
  const HWND owner = GetWindow(About(), GW_OWNER);
  ASSERT_NE(owner, nullptr);
  EXPECT_NE(owner, TopLevel("Form1"));
  EXPECT_FALSE(IsWindowVisible(owner));
  EXPECT_FALSE(HasExStyle(About(), WS_EX_APPWINDOW));
}

TEST_F(AboutBox, HasADialogFrameAnIconAndTheButtonFace) {
  ClickBanner();
  EXPECT_TRUE(HasExStyle(About(), WS_EX_DLGMODALFRAME));
  EXPECT_FALSE(HasExStyle(About(), WS_EX_TOOLWINDOW));
  EXPECT_NE(SendMessageW(About(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_EQ(BackgroundOf(About()), GetSysColor(COLOR_BTNFACE));
}

TEST_F(AboutBox, FontsAndColours) {
  ClickBanner();
  const LOGFONTW title = FontOf(Of("lblTitle"));
  EXPECT_EQ(FaceOf(title), "MS Sans Serif");
  EXPECT_EQ(title.lfHeight, -18);  // 13.5 points at 96 dots per inch
  EXPECT_EQ(title.lfWeight, FW_NORMAL);
  EXPECT_EQ(PaintOf(Of("lblTitle")).text, RGB(0, 0, 0));

  EXPECT_EQ(PaintOf(Of("lblVersion")).text, GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(FaceOf(FontOf(Of("lblVersion"))), "MS Shell Dlg 2");

  EXPECT_EQ(PaintOf(Of("lblDisclaimer")).text, RGB(0, 0, 0));

  const HWND link = Of("Label1");
  const LOGFONTW link_font = FontOf(link);
  EXPECT_EQ(FaceOf(link_font), "Arial");
  EXPECT_EQ(link_font.lfHeight, -11);  // 8.25 points
  EXPECT_FALSE(link_font.lfUnderline);
  EXPECT_EQ(link_font.lfWeight, FW_NORMAL);
  const Paint link_paint = PaintOf(link);
  EXPECT_EQ(link_paint.text, RGB(0, 0, 255));
  EXPECT_EQ(link_paint.back, GetSysColor(COLOR_BTNFACE));
  EXPECT_TRUE(HasStyle(link, SS_CENTER | SS_NOTIFY));
}

// The program that the shell runs to open a web address, for the length of
// a test: `command` in place of the one registered for https, which is put
// back afterwards (HKLM\Software\Classes, where Wine looks).
class WebHandler {
 public:
  explicit WebHandler(const std::wstring& command) {
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCommandKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_), ERROR_SUCCESS)
        << "no program is registered for https addresses";
    if (key_ == nullptr) return;
    std::wstring before(1024, L'\0');
    DWORD size = static_cast<DWORD>(before.size() * sizeof(wchar_t));
    if (RegGetValueW(key_, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, before.data(), &size) == ERROR_SUCCESS) {
      before.resize(size / sizeof(wchar_t) - 1);
      before_ = before;
    }
    Set(command);
  }
  ~WebHandler() {
    if (key_ == nullptr) return;
    if (before_) Set(*before_);
    RegCloseKey(key_);
  }
  WebHandler(const WebHandler&) = delete;
  WebHandler& operator=(const WebHandler&) = delete;

 private:
  void Set(const std::wstring& command) {
    RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  }

  static constexpr wchar_t kCommandKey[] = L"Software\\Classes\\https\\shell\\open\\command";
  HKEY key_ = nullptr;
  std::optional<std::wstring> before_;
};

struct ShownBox {
  std::string title;
  std::string text;
  HWND owner = nullptr;
};

// Clicks the link and answers the error box it may open.
std::vector<ShownBox> ClickLink() {
  std::vector<ShownBox> shown;
  WhenModalOpens([&](HWND box) {
    shown.push_back({TextOf(box), TextOf(GetDlgItem(box, 0xFFFF)), GetWindow(box, GW_OWNER)});
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  Click(Of("Label1"));
  StopWaitingForModal();
  return shown;
}

TEST_F(AboutBox, LinkHandsTheAddressToTheUsersProgram) {
  const TempDir dir;
  const std::filesystem::path record = dir / "opened.txt";
  const WebHandler handler(L"cmd.exe /c echo %1>\"" + record.wstring() + L"\"");
  ClickBanner();
  EXPECT_TRUE(ClickLink().empty());
  // Waited for whole: cmd writes the line in more than one piece.
  const std::string line = std::string(kMakerUrl) + "\r\n";
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(record) && ReadFile(record).size() >= line.size(); }));
  EXPECT_EQ(ReadFile(record), line);
}

TEST_F(AboutBox, LinkSaysInAnErrorBoxWhenThePageCannotBeOpened) {
  const WebHandler handler(L"\"Z:\\no such folder\\browser.exe\" \"%1\"");
  ClickBanner();
  const std::vector<ShownBox> shown = ClickLink();
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_EQ(shown[0].title, kProductName);
  EXPECT_EQ(shown[0].text, "The web page could not be opened.\n\nAddress: " + std::string(kMakerUrl) +
                               "\nReason: " + os::WindowsError(ERROR_FILE_NOT_FOUND).message());
  EXPECT_EQ(shown[0].owner, About());
  EXPECT_TRUE(IsWindowVisible(About()));
}

// A dark high-contrast scheme's system colours, put back afterwards: the
// title, the disclaimer and the link, black and blue by design, would not
// read on its button face, so they take its text colour.
TEST_F(AboutBox, EveryTextReadsOnADarkScheme) {
  const INT elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_HOTLIGHT};
  // Read before SetSysColors, which changes the colours of the whole desktop and not just of this
  // program, so that the end of the test can restore them.
  const COLORREF light[] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_HOTLIGHT)};
  // The link colour is changed too, to a blue that differs from the text colour; the link is still
  // expected in white, so taking COLOR_HOTLIGHT would fail.
  const COLORREF dark[] = {RGB(0x42, 0x42, 0x45), RGB(0xFF, 0xFF, 0xFF), RGB(0x09, 0x86, 0xD3)};
  ASSERT_TRUE(SetSysColors(3, elements, dark));
  // Opened only after the change, so the box is created under the dark scheme.
  ClickBanner();
  for (const char* name : {"lblTitle", "lblVersion", "lblDisclaimer", "Label1"}) {
    const Paint paint = PaintOf(Of(name));
    EXPECT_EQ(paint.text, RGB(0xFF, 0xFF, 0xFF)) << name;
    EXPECT_EQ(paint.back, RGB(0x42, 0x42, 0x45)) << name;
  }
  SetSysColors(3, elements, light);
}

TEST_F(AboutBox, LinkHasTheHandPointerAndThePictureTheIcon) {
  ClickBanner();
  const HWND link = Of("Label1");
  // Imitates the message Windows sends when the mouse moves over the link: first the window under
  // the pointer, then the hit test and the mouse message. A true result says that the box set the
  // pointer itself, which is why GetCursor can be asked next.
  EXPECT_TRUE(SendMessageW(About(), WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  ICONINFO hand{};
  // GetIconInfo makes new bitmaps that the caller must delete, as is done below; the colour one is
  // null for a black and white pointer.
  ASSERT_TRUE(GetIconInfo(GetCursor(), &hand));
  // False marks a pointer and true an icon; only for a pointer does the hot spot carry meaning.
  EXPECT_FALSE(hand.fIcon);
  EXPECT_EQ(hand.xHotspot, 1U);
  EXPECT_EQ(hand.yHotspot, 2U);
  BITMAP mask{};
  GetObjectW(hand.hbmMask, sizeof mask, &mask);
  EXPECT_EQ(mask.bmWidth, 32);
  DeleteObject(hand.hbmMask);
  if (hand.hbmColor != nullptr) DeleteObject(hand.hbmColor);
  // Elsewhere the window's ordinary pointer.
  EXPECT_FALSE(
      SendMessageW(About(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Of("cmdOK")), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));

  const HWND picture = Of("Picture1");
  EXPECT_TRUE(HasExStyle(picture, WS_EX_CLIENTEDGE));
  ICONINFO icon{};
  // STM_GETICON hands out the icon the control is showing, so the icon itself is not destroyed
  // here, just the two bitmaps copied from it.
  ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(SendMessageW(picture, STM_GETICON, 0, 0)), &icon));
  BITMAP colour{};
  GetObjectW(icon.hbmColor, sizeof colour, &colour);
  EXPECT_EQ(colour.bmWidth, 32);
  EXPECT_EQ(colour.bmHeight, 32);
  DeleteObject(icon.hbmMask);
  DeleteObject(icon.hbmColor);
}

}  // namespace
}  // namespace zarnik::test::win32
