#pragma once

// One argument of a Windows command line, written so that
// CommandLineToArgvW and the C runtime read it back as it was.

#include <string>
#include <string_view>

namespace zarnik::os::windows_command_line {

// As it is when it needs no quotes; otherwise in double quotes, with a
// quote escaped and the backslashes before a quote doubled (backslashes
// count only in front of a double quote).
std::wstring QuotedArgument(std::wstring_view argument);

}  // namespace zarnik::os::windows_command_line
