#pragma once

#include <string_view>

#include "ui/toolkit/units.h"

namespace zarnik::ui {

// Show commands of the shell's open service.
inline constexpr int kSW_SHOWNORMAL = 1;

// Hands `file` to the desktop's shell to act on with `verb`, as the user's
// default program for it would ("Open" a web address: the browser). Returns
// without waiting and reports nothing.
void OpenWithShell(NativeHandle owner, std::string_view verb, std::string_view file, std::string_view parameters,
                   std::string_view directory, int show_command);

}  // namespace zarnik::ui
