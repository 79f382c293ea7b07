#pragma once

#include "ui/toolkit/controls.h"
#include "ui/toolkit/units.h"

namespace zarnik::ui {

// The contrast ratio of two colours as the Web Content Accessibility
// Guidelines define it, from 1 (the same) to 21 (black and white).
double ContrastRatio(Colour a, Colour b);

// The least contrast at which ordinary text reads well.
inline constexpr double kReadableContrast = 4.5;

// The system's colours that a label is drawn in.
struct SystemColours {
  Colour button_face;  // a label's ground
  Colour button_text;
  Colour link;  // the system's colour for links
};

// What a label's text is drawn in: the colour its style asks for where that
// reads on the system's button face, as on a light desktop; else the
// system's link colour for a link, where that reads, or the button text,
// which the system chose for that ground.
Colour LabelTextColour(const LabelStyle& style, const SystemColours& system);

}  // namespace zarnik::ui
