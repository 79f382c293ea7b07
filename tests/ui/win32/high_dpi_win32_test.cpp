// The windows at 144 dots per inch: every size scaled, every text still fits.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "native_windows.h"
#include "ui/form1.h"
#include "ui/status_line_texts.h"

namespace zarnik::test::win32 {
namespace {

class At144Dpi : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, whose pixel sizes hold only at 144 dots per inch.
    ASSERT_EQ(GetDpiForSystem(), 144U) << "the display's LogPixels setting did not take";
    form_.Show();
    LetEventsRun();
  }

  Form1 form_;
};

TEST_F(At144Dpi, MainWindowScalesAndItsTextsFit) {
  const SIZE client = ClientSizeOf(TopLevel("Form1"));
  // The design at 96 dots per inch is 368 by 107, and 144 / 96 is 1.5, so the width is 368 * 1.5 =
  // 552.
  EXPECT_EQ(client.cx, 552);
  EXPECT_EQ(client.cy, 161);  // 160.5 rounded up
  // The design's 16, 32, 329 and 33 times 1.5 give 24, 48, 493.5 and 49.5, with the halves rounded
  // up.
  EXPECT_EQ(PlaceOf(Control("Form1", "Label1")), (Place{24, 48, 494, 50}));
  EXPECT_EQ(FontOf(Control("Form1", "Label1")).lfHeight, -16);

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
  EXPECT_EQ(banner.cx, 132);
  EXPECT_EQ(banner.cy, 47);
}

TEST_F(At144Dpi, AboutBoxScalesAndItsTextsFit) {
  // Click runs the waiting messages before it returns, so the box can be looked up by name
  // straight after.
  Click(Control("Form1", "Image1"));
  const SIZE client = ClientSizeOf(TopLevel("frmAbout"));
  EXPECT_EQ(client.cx, 587);
  EXPECT_EQ(client.cy, 228);
  EXPECT_EQ(FontOf(Control("frmAbout", "lblTitle")).lfHeight, -27);
  for (const char* name : {"lblTitle", "lblVersion", "Label1"}) {
    const HWND label = Control("frmAbout", name);
    const Wrapped wrapped = WrapIn(label, TextOf(label));
    EXPECT_EQ(wrapped.lines, 1) << name;
    EXPECT_LE(wrapped.height, ClientSizeOf(label).cy) << name;
  }
  const HWND disclaimer = Control("frmAbout", "lblDisclaimer");
  // This text may take several lines, so only its height is held to the label's.
  EXPECT_LE(WrapIn(disclaimer, TextOf(disclaimer)).height, ClientSizeOf(disclaimer).cy);
  const HWND ok = Control("frmAbout", "cmdOK");
  EXPECT_LT(TextWidthIn(ok, "OK"), ClientSizeOf(ok).cx);
}

// How many colours a bitmap shows. The banner's design has seven: its
// pixels repeated for a scale keep them, drawn for the scale it has shades
// between them where an edge falls inside a pixel.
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

TEST_F(At144Dpi, PicturesAreTheOnesDrawnForTheScale) {
  const auto banner =
      reinterpret_cast<HBITMAP>(SendMessageW(Control("Form1", "Image1"), STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(banner, nullptr);
  EXPECT_GT(ColoursOf(banner), 7U);

  Click(Control("Form1", "Image1"));
  const HWND link = Control("frmAbout", "Label1");
  // Sent directly, so the test need not move the real mouse: the window is told the pointer is
  // over the link and picks the cursor, which GetCursor then reads.
  SendMessageW(TopLevel("frmAbout"), WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  ICONINFO pointer{};
  // GetIconInfo makes new bitmaps that belong to the caller, hence the two deletions at the end.
  ASSERT_TRUE(GetIconInfo(GetCursor(), &pointer));
  BITMAP mask{};
  GetObjectW(pointer.hbmMask, sizeof mask, &mask);
  EXPECT_EQ(mask.bmWidth, 48);
  if (pointer.hbmMask != nullptr) DeleteObject(pointer.hbmMask);
  if (pointer.hbmColor != nullptr) DeleteObject(pointer.hbmColor);
}

}  // namespace
}  // namespace zarnik::test::win32
