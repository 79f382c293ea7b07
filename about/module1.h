#pragma once

#include <cstdint>
#include <string_view>

namespace zarnik {

namespace ui {
class Window;
}

// Opens `target` through the desktop's shell with the verb "Open", on behalf
// of `owner`: a web address goes to the user's browser. Only http and https
// addresses are handed on. Returns without waiting for the browser; a page
// that cannot be opened is named in an error box (ui::OpenWebPage).
void ShellOpen(const ui::Window& owner, std::string_view target, std::int32_t show_command);

}  // namespace zarnik
