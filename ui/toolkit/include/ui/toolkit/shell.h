#pragma once

#include <string_view>

#include "ui/toolkit/units.h"

namespace zarnik::ui {

// Show commands of the shell's open service.
inline constexpr int kSW_SHOWNORMAL = 1;

// Opens a web page in the user's browser through the desktop's shell, on
// behalf of the window `owner`, with the show command given. Returns without
// waiting and reports nothing.
void OpenWebPage(NativeHandle owner, std::string_view url, int show_command);

}  // namespace zarnik::ui
