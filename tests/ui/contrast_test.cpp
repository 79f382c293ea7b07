/*
 * Checks the contrast ratio of two colours and the choice of a label's text colour that rests on
 * it. Colours are numbers with blue in the high byte and red in the low one. Each case gives a
 * wanted colour, a role and a set of system colours, and names the colour that must be drawn.
 */
#include "ui/toolkit/contrast.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace zarnik::ui {
namespace {

constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kLinkBlue = 0xFF0000;  // 0xBBGGRR

TEST(ContrastRatio, RunsFromOneToTwentyOne) {
  // White against black is (1 + 0.05) / (0 + 0.05) = 21, in whichever order they are given.
  EXPECT_DOUBLE_EQ(ContrastRatio(kBlack, kWhite), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(kWhite, kBlack), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(0x808080, 0x808080), 1.0);
  // Black and the link's blue on the button face of a dark scheme (0x454242).
  EXPECT_NEAR(ContrastRatio(kBlack, 0x454242), 2.1, 0.05);
  EXPECT_NEAR(ContrastRatio(kLinkBlue, 0x454242), 1.17, 0.05);
}

struct ColourCase {
  std::string name;
  // When empty, the style is given no colour and the system's text colour is expected.
  std::optional<Colour> wanted;
  LabelRole role;
  SystemColours system;
  Colour drawn;
};

std::ostream& operator<<(std::ostream& out, const ColourCase& c) { return out << c.name; }

class LabelText : public testing::TestWithParam<ColourCase> {};

TEST_P(LabelText, KeepsTheColourAskedForWhereItReads) {
  LabelStyle style("text");
  if (GetParam().wanted) style.ForeColor(*GetParam().wanted);
  style.role = GetParam().role;
  EXPECT_EQ(LabelTextColour(style, GetParam().system), GetParam().drawn);
}

// Light: Windows' and Fusion's own; dark: a dark scheme's button face,
// text and link colour.
const SystemColours kLight{0xF0F0F0, kBlack, 0xCC6600};
// The two dark sets differ only in the link colour, so they show whether a link may use it: the
// dim one gives way to the white text colour, the readable one is drawn.
const SystemColours kDark{0x454242, kWhite, 0xD38609};
const SystemColours kDarkWithReadableLink{0x454242, kWhite, 0xFFC080};

INSTANTIATE_TEST_SUITE_P(Cases, LabelText,
                         testing::ValuesIn(std::vector<ColourCase>{
                             {"BlackOnLight", kBlack, LabelRole::Text, kLight, kBlack},
                             {"LinkOnLight", kLinkBlue, LabelRole::Link, kLight, kLinkBlue},
                             {"BlackOnDark", kBlack, LabelRole::Text, kDark, kWhite},
                             {"LinkOnDarkWithADimLinkColour", kLinkBlue, LabelRole::Link, kDark, kWhite},
                             {"LinkOnDark", kLinkBlue, LabelRole::Link, kDarkWithReadableLink, 0xFFC080},
                             {"SystemTextOnDark", std::nullopt, LabelRole::Text, kDark, kWhite},
                         }),
                         test::CaseName());

}  // namespace
}  // namespace zarnik::ui
