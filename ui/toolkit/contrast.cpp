/*
 * Computes how well two colours contrast and, from that, picks a label colour that can be read on
 * the button face.
 */
#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace zarnik::ui {
namespace {

double Linear(int component) {
  const double c = component / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Colour colour) {
  return 0.2126 * Linear(RedOf(colour)) + 0.7152 * Linear(GreenOf(colour)) + 0.0722 * Linear(BlueOf(colour));
}

}  // namespace

double ContrastRatio(Colour a, Colour b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // The larger luminance goes on top, so the order of the arguments does not matter; black on
  // white gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour LabelTextColour(const LabelStyle& style, const SystemColours& system) {
  const auto reads = [&](Colour colour) { return ContrastRatio(colour, system.button_face) >= kReadableContrast; };
  if (style.fore_color && reads(*style.fore_color)) return *style.fore_color;
  // Reached only when the style's own colour reads too poorly; a link without one gets the button
  // text.
  if (style.fore_color && style.role == LabelRole::Link && reads(system.link)) return system.link;
  return system.button_text;
}

}  // namespace zarnik::ui
