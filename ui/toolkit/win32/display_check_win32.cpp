#include "ui/toolkit/display_check.h"

namespace zarnik::ui {

// A Windows program always runs on a desktop.
std::optional<std::string> DisplayUnavailable() { return std::nullopt; }

}  // namespace zarnik::ui
