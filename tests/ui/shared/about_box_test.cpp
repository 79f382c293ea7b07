// The About box, which the main window's banner opens, on each backend's
// own controls.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "build_info.h"
#include "support/case_name.h"
#include "ui/form1.h"
#include "ui/shared/probe.h"
#include "ui/shared/windows_under_test.h"

namespace zarnik::test {
namespace {

using namespace probe;

// Opens the About box by clicking the main window's banner and checks its life, layout, texts and
// focus through the probe. About and Of look the window and its controls up afresh at each call,
// so they follow the box when it is closed and made again. The closing tests run one body over a
// list of ways to close it, each given as a function.
Control About() { return Window("frmAbout"); }
Control Of(std::string_view name) { return Find("frmAbout", name); }

TEST_F(AboutBox, BannerShowsOneAboutBoxBesideTheMainWindow) {
  ClickBanner();
  // The second click comes while the box is open and must not make another, hence the count of one
  // below.
  ClickBanner();
  LetEventsRun();
  EXPECT_EQ(CountWindows("frmAbout"), 1);
  ASSERT_TRUE(About());
  EXPECT_TRUE(IsVisible(About()));
  EXPECT_TRUE(IsVisible(Window("Form1")));
  // The main window stays enabled beside the box, so the box is not modal.
  EXPECT_TRUE(IsEnabled(Window("Form1")));
}

struct ClosingCase {
  std::string name;
  // Run while the box is open; it must leave the box closed once events have run.
  std::function<void()> close;
};

// GoogleTest prints a failing case through this, by its name.
std::ostream& operator<<(std::ostream& out, const ClosingCase& c) { return out << c.name; }

class AboutBoxClosing : public AboutBox, public testing::WithParamInterface<ClosingCase> {};

TEST_P(AboutBoxClosing, DestroysItAndTheNextBannerClickMakesAFreshOne) {
  ClickBanner();
  const Control first = About();
  ASSERT_TRUE(first);

  GetParam().close();
  // Gives a deletion left to the event loop its turn before the box is looked for.
  LetEventsRun();
  // The old handle is only compared with the living windows here, so it may point to a box that is
  // gone.
  EXPECT_FALSE(Exists(first));
  EXPECT_EQ(CountWindows("frmAbout"), 0);

  ClickBanner();
  ASSERT_TRUE(About());
  EXPECT_TRUE(IsVisible(About()));
}

// A key pressed on the control after the focus has gone to it.
void PressOn(const char* name, Key key) {
  // PressKey does not move the focus by itself, so it is set first.
  Focus(Of(name));
  PressKey(Of(name), key);
}

// Picture1 can hold the focus too, so Enter and Escape are tried there as well as on OK.
INSTANTIATE_TEST_SUITE_P(Cases, AboutBoxClosing,
                         testing::ValuesIn(std::vector<ClosingCase>{
                             {"OK", [] { Click(Of("cmdOK")); }},
                             {"EnterOnOK", [] { PressOn("cmdOK", Key::Return); }},
                             {"KeypadEnterOnOK", [] { PressOn("cmdOK", Key::KeypadEnter); }},
                             {"Escape", [] { PressOn("cmdOK", Key::Escape); }},
                             {"EnterOnThePicture", [] { PressOn("Picture1", Key::Return); }},
                             {"EscapeOnThePicture", [] { PressOn("Picture1", Key::Escape); }},
                             {"CloseBox", [] { AskToClose(About()); }},
                         }),
                         CaseName());

TEST_F(AboutBox, ClosingTheMainWindowEndsTheProgramAndClosesBoth) {
  ClickBanner();
  ASSERT_TRUE(IsVisible(About()));
  // The main window is closed from within the running program, and the result compared with 0 is
  // the program's exit code.
  EXPECT_EQ(RunUntilProgramEnds([] { AskToClose(Window("Form1")); }), 0);
  EXPECT_FALSE(IsVisible(Window("Form1")));
  EXPECT_FALSE(IsVisible(About()));
}

TEST_F(AboutBox, ControlsStandWhereTheDesignPutsThem) {
  ClickBanner();
  EXPECT_EQ(ClientSizeOf(About()), (Size{391, 152}));
  EXPECT_EQ(TextOf(About()), "Zarnik - About");
  const Frame frame = FrameButtonsOf(About());
  EXPECT_TRUE(frame.close_box);
  EXPECT_FALSE(frame.minimize_box);
  EXPECT_FALSE(frame.maximize_box);
  EXPECT_FALSE(frame.resizable);

  // Left, top, width and height inside the box. Picture1 is 36 wide: a 32 pixel icon and a frame
  // of 2 on each side. Label1 and cmdOK share the left edge 232.
  const std::vector<std::pair<const char*, Rect>> controls{
      {"Picture1", {8, 8, 36, 36}},        {"lblTitle", {56, 16, 259, 32}}, {"lblVersion", {56, 52, 259, 15}},
      {"lblDisclaimer", {8, 80, 217, 55}}, {"Label1", {232, 80, 145, 17}},  {"cmdOK", {232, 104, 140, 23}},
  };
  for (const auto& [name, place] : controls) {
    // Stops at a missing control, since PlaceOf would go through its null pointer.
    ASSERT_TRUE(Of(name)) << name;
    EXPECT_EQ(PlaceOf(Of(name)), place) << name;
  }
}

TEST_F(AboutBox, TextsFitAndOKIsTheDefaultButton) {
  ClickBanner();
  EXPECT_EQ(TextOf(Of("lblTitle")), "Zarnik - a BSP upgrader");
  EXPECT_EQ(TextOf(Of("lblVersion")), "Version 1.0");
  EXPECT_EQ(TextOf(Of("lblDisclaimer")),
            "Warning: Use this product at your own risk!! We will not be held responsible for any damages to the "
            "software or hardware caused by this program!!  ");
  // The text is wrapped at the label's own width, and the height it then needs must not pass the
  // label's.
  EXPECT_LE(WrapIn(Of("lblDisclaimer"), TextOf(Of("lblDisclaimer"))).height, ClientSizeOf(Of("lblDisclaimer")).height);
  EXPECT_EQ(TextOf(Of("Label1")), kMakerUrl);
  EXPECT_LE(TextWidthIn(Of("Label1"), kMakerUrl), ClientSizeOf(Of("Label1")).width);
  EXPECT_EQ(TextOf(Of("cmdOK")), "OK");
  EXPECT_TRUE(IsDefaultButton(Of("cmdOK")));
}

TEST_F(AboutBox, FocusStartsOnOKAndTheLinkNeverTakesIt) {
  ClickBanner();
  EXPECT_EQ(FocusIn(About()), Of("cmdOK"));
  // The order holds two controls, so the link is not reached with Tab either.
  EXPECT_EQ(TabOrderFrom(Of("cmdOK")), (std::vector<std::string>{"cmdOK", "Picture1"}));
  EXPECT_FALSE(TakesFocus(Of("Label1")));
}

}  // namespace
}  // namespace zarnik::test
