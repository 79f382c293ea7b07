/*
 * Quotes one argument so that a program splitting its command line by the usual Microsoft C rules
 * gets it back unchanged.
 */
#include "engine/os/windows_command_line.h"

namespace zarnik::os::windows_command_line {

std::wstring QuotedArgument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(argument);
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: a\"b becomes a\\\"b inside the quotes.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Doubled, or the last one would escape the closing quote.
  quoted.append(2 * backslashes, L'\\');
  return quoted + L'"';
}

}  // namespace zarnik::os::windows_command_line
