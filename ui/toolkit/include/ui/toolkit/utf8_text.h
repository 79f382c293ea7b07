#pragma once

#include <string>
#include <string_view>

namespace zarnik::ui {

// `text` made safe to print on one line of a terminal: control characters
// (newlines, escape sequences) and bytes that are not UTF-8 become C-style
// escapes such as \n or \x1b, and a backslash is doubled.
std::string PrintableText(std::string_view text);

}  // namespace zarnik::ui
