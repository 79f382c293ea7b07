// The windows on a display of 96, 144 or 192 dots per inch (the program's
// --dpi, see high_dpi_main.cpp), and with the user's text size at 100, 125
// and 150 percent: every size scaled, every text still fits, and the
// banner, the status line and the buttons line up as in the design.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "build_info.h"
#include "native_windows.h"
#include "ui/form1.h"
#include "ui/status_line_texts.h"

namespace zarnik::test::win32 {
namespace {

// What the design comes to on each display, at the system's text size.
struct DisplayCase {
  UINT dpi;
  SIZE main_client;
  Place status_line;
  LONG status_font_height;
  SIZE banner;
  SIZE about_client;
  LONG title_font_height;
  LONG link_font_height;
  // Whether the banner's edges fall inside pixels, which then take shades
  // between its colours.
  bool banner_shades;
};

const std::vector<DisplayCase> kDisplays{
    {96, {368, 107}, {16, 32, 329, 33}, -11, {88, 31}, {391, 152}, -18, -11, false},
    {144, {552, 161}, {24, 48, 494, 50}, -16, {132, 47}, {587, 228}, -27, -17, true},
    {192, {736, 214}, {32, 64, 658, 66}, -21, {176, 62}, {782, 304}, -36, -22, false},
};

const DisplayCase& ThisDisplay() {
  for (const DisplayCase& display : kDisplays) {
    if (display.dpi == GetDpiForSystem()) return display;
  }
  static const DisplayCase none{};
  ADD_FAILURE() << "no case for a display of " << GetDpiForSystem() << " dots per inch";
  return none;
}

// The user's text size (Settings, Accessibility, Text size) for the length
// of a test, put back afterwards.
class TextSize {
 public:
  explicit TextSize(DWORD percent) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS) {
      before_ = value;
    }
    Set(percent);
  }
  ~TextSize() {
    if (before_) {
      Set(*before_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
    }
  }
  TextSize(const TextSize&) = delete;
  TextSize& operator=(const TextSize&) = delete;

  static void Set(DWORD percent) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &percent, sizeof percent);
  }

 private:
  static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Accessibility";
  static constexpr wchar_t kValue[] = L"TextScaleFactor";
  std::optional<DWORD> before_;
};

class AtItsDpi : public testing::Test {
 protected:
  void SetUp() override {
    form_.Show();
    LetEventsRun();
  }

  Form1 form_;
};

TEST_F(AtItsDpi, MainWindowScalesAndItsTextsFit) {
  const DisplayCase& display = ThisDisplay();
  const SIZE client = ClientSizeOf(TopLevel("Form1"));
  EXPECT_EQ(client.cx, display.main_client.cx);
  EXPECT_EQ(client.cy, display.main_client.cy);
  EXPECT_EQ(PlaceOf(Control("Form1", "Label1")), display.status_line);
  EXPECT_EQ(FontOf(Control("Form1", "Label1")).lfHeight, display.status_font_height);

  const HWND status = Control("Form1", "Label1");
  for (const char* text : {kStartText, kAfterBrowseText, kNoFileText, kUpgradedText, kUnchangedText, kFailedText}) {
    const Wrapped wrapped = WrapIn(status, text);
    EXPECT_LE(wrapped.lines, 2) << text;
    EXPECT_LE(wrapped.height, ClientSizeOf(status).cy) << text;
  }
  for (const char* name : {"Command1", "Command2", "Command3"}) {
    const HWND button = Control("Form1", name);
    EXPECT_LT(TextWidthIn(button, TextOf(button)), ClientSizeOf(button).cx - 8) << name;
  }
  const SIZE banner = ClientSizeOf(Control("Form1", "Image1"));
  EXPECT_EQ(banner.cx, display.banner.cx);
  EXPECT_EQ(banner.cy, display.banner.cy);
}

TEST_F(AtItsDpi, AboutBoxScalesAndItsTextsFit) {
  const DisplayCase& display = ThisDisplay();
  Click(Control("Form1", "Image1"));
  const SIZE client = ClientSizeOf(TopLevel("frmAbout"));
  EXPECT_EQ(client.cx, display.about_client.cx);
  EXPECT_EQ(client.cy, display.about_client.cy);
  EXPECT_EQ(FontOf(Control("frmAbout", "lblTitle")).lfHeight, display.title_font_height);
  EXPECT_EQ(FontOf(Control("frmAbout", "Label1")).lfHeight, display.link_font_height);
  for (const char* name : {"lblTitle", "lblVersion", "Label1"}) {
    const HWND label = Control("frmAbout", name);
    const Wrapped wrapped = WrapIn(label, TextOf(label));
    EXPECT_EQ(wrapped.lines, 1) << name;
    EXPECT_LE(wrapped.height, ClientSizeOf(label).cy) << name;
  }
  const HWND disclaimer = Control("frmAbout", "lblDisclaimer");
  EXPECT_LE(WrapIn(disclaimer, TextOf(disclaimer)).height, ClientSizeOf(disclaimer).cy);
  const HWND ok = Control("frmAbout", "cmdOK");
  EXPECT_LT(TextWidthIn(ok, "OK"), ClientSizeOf(ok).cx);
}

// How many colours a bitmap shows. The banner's design has seven; drawn
// for a scale at which its edges fall inside pixels, it has shades between
// them there, where its pixels repeated would keep the seven.
std::size_t ColoursOf(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  BITMAPINFO format{};
  // The negative height asks for rows from the top down. At 32 bits a pixel the rows need no
  // padding, so width times height elements hold the whole picture.
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), info.bmWidth, -info.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
  const HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size();
}

TEST_F(AtItsDpi, PicturesAreTheOnesDrawnForTheScale) {
  const auto banner =
      reinterpret_cast<HBITMAP>(SendMessageW(Control("Form1", "Image1"), STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(banner, nullptr);
  if (ThisDisplay().banner_shades) {
    EXPECT_GT(ColoursOf(banner), 7U);
  } else {
    EXPECT_EQ(ColoursOf(banner), 7U);
  }

  Click(Control("Form1", "Image1"));
  const HWND link = Control("frmAbout", "Label1");
  SendMessageW(TopLevel("frmAbout"), WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  ICONINFO pointer{};
  ASSERT_TRUE(GetIconInfo(GetCursor(), &pointer));
  BITMAP mask{};
  GetObjectW(pointer.hbmMask, sizeof mask, &mask);
  EXPECT_EQ(mask.bmWidth, MulDiv(32, static_cast<int>(GetDpiForSystem()), USER_DEFAULT_SCREEN_DPI));
  if (pointer.hbmMask != nullptr) DeleteObject(pointer.hbmMask);
  if (pointer.hbmColor != nullptr) DeleteObject(pointer.hbmColor);
}

// A control's edges in its window's client area.
struct Edges {
  LONG left, top, right, bottom;
};

Edges EdgesOf(const char* window, const char* name) {
  const Place place = PlaceOf(Control(window, name));
  return {place.left, place.top, place.left + place.width, place.top + place.height};
}

class WithTextSize : public testing::TestWithParam<DWORD> {
 protected:
  // The pixels of a 1/96 inch on this display at this text size.
  static double Scale() { return GetDpiForSystem() / 96.0 * GetParam() / 100.0; }
};

TEST_P(WithTextSize, MainWindowGrowsAndStillLinesUp) {
  const TextSize text_size(GetParam());
  Form1 form;
  form.Show();
  LetEventsRun();
  const SIZE client = ClientSizeOf(TopLevel("Form1"));
  EXPECT_NEAR(client.cx, 368 * Scale(), 1);
  EXPECT_NEAR(client.cy, 107 * Scale(), 1);

  const Edges status = EdgesOf("Form1", "Label1");
  const Edges banner = EdgesOf("Form1", "Image1");
  const Edges upgrade = EdgesOf("Form1", "Command1");
  const Edges exit = EdgesOf("Form1", "Command2");
  const Edges browse = EdgesOf("Form1", "Command3");
  // The design's banner stands a fifteenth of a pixel's twips (one pixel at
  // 96 dots per inch) inside the status line's right edge, on the buttons'
  // top; Browse ends where the status line does, Upgrade begins where it
  // does.
  EXPECT_NEAR(status.right - banner.right, Scale(), 1);
  EXPECT_EQ(banner.top, upgrade.top);
  EXPECT_EQ(exit.top, upgrade.top);
  EXPECT_EQ(browse.right, status.right);
  EXPECT_EQ(upgrade.left, status.left);
  EXPECT_NEAR(banner.right - banner.left, 88 * Scale(), 1);
  EXPECT_NEAR(banner.bottom - banner.top, 31 * Scale(), 1);

  EXPECT_EQ(FontOf(Control("Form1", "Label1")).lfHeight, -std::lround(8 * 96 * Scale() / 72));
  const HWND status_line = Control("Form1", "Label1");
  for (const char* text : {kStartText, kAfterBrowseText, kNoFileText, kUpgradedText, kUnchangedText, kFailedText}) {
    EXPECT_LE(WrapIn(status_line, text).lines, 2) << text;
  }
}

TEST_P(WithTextSize, LinkAndTitleGrowWithTheText) {
  const TextSize text_size(GetParam());
  Form1 form;
  form.Show();
  LetEventsRun();
  Click(Control("Form1", "Image1"));
  const HWND link = Control("frmAbout", "Label1");
  EXPECT_EQ(FontOf(link).lfHeight, -std::lround(8.25 * 96 * Scale() / 72));
  EXPECT_EQ(FontOf(Control("frmAbout", "lblTitle")).lfHeight, -std::lround(13.5 * 96 * Scale() / 72));
  EXPECT_LE(TextWidthIn(link, kMakerUrl), ClientSizeOf(link).cx);
  EXPECT_EQ(WrapIn(link, kMakerUrl).lines, 1);
  const Edges ok = EdgesOf("frmAbout", "cmdOK");
  const Edges link_edges = EdgesOf("frmAbout", "Label1");
  EXPECT_EQ(ok.left, link_edges.left);
}

// A change of the text size while the window is open, which Windows tells
// every window of (WM_SETTINGCHANGE): the window grows about its centre.
TEST_P(WithTextSize, AnOpenWindowFollowsAChange) {
  const TextSize text_size(100);
  Form1 form;
  form.Show();
  LetEventsRun();
  RECT before;
  GetWindowRect(TopLevel("Form1"), &before);
  TextSize::Set(GetParam());
  SendMessageW(TopLevel("Form1"), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"WindowMetrics"));
  LetEventsRun();
  RECT after;
  GetWindowRect(TopLevel("Form1"), &after);
  EXPECT_NEAR(ClientSizeOf(TopLevel("Form1")).cx, 368 * Scale(), 1);
  EXPECT_NEAR(after.left + after.right, before.left + before.right, 1);
  EXPECT_NEAR(after.top + after.bottom, before.top + before.bottom, 1);
}

INSTANTIATE_TEST_SUITE_P(Percent, WithTextSize, testing::Values(100, 125, 150),
                         [](const testing::TestParamInfo<DWORD>& percent) { return std::to_string(percent.param); });

}  // namespace
}  // namespace zarnik::test::win32
