#pragma once

#include <string_view>

#include "ui/toolkit/units.h"

namespace zarnik::ui {

// Show commands of the shell's open service.
inline constexpr int kSW_SHOWNORMAL = 1;

// Opens a web page in the user's browser through the desktop's shell, on
// behalf of the window `owner`, with the show command given, and returns
// without waiting for the browser. When the page cannot be opened, an error
// box says so with the address and the reason: at once, or as soon as the
// desktop tells, which may be after this returns.
void OpenWebPage(NativeHandle owner, std::string_view url, int show_command);

}  // namespace zarnik::ui
