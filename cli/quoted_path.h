#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/os/path_text.h"

namespace zarnik::cli {

enum class Quoting { WhenNeeded, Always };

// A file name's bytes as one line of text that is safe on a terminal and
// pastes back into a POSIX shell as the same name, whatever the locale.
// Letters of any script, digits and punctuation that a shell leaves alone
// stay as they are; a space or a shell character puts the name in single
// quotes ('q3 port.bsp', 'it'\''s'); control characters, invalid UTF-8 and
// characters that reorder, hide or look like a space go in $'...' escapes
// ('a'$'\n''b', $'\033', $'\351'). The empty name is ''.
std::string ShellQuoted(std::string_view bytes, Quoting quoting = Quoting::WhenNeeded);

// The same for cmd and PowerShell, where ShellQuoted's form would not paste
// back. A name in which neither shell gives a character a meaning stays as
// it is (C:\maps\q3dm17.bsp); otherwise it goes in double quotes, which both
// take literally ("C:\My Maps\q3 port.bsp"). No one form serves both for a
// name holding $, ` or a typographic double quote (PowerShell's), % (cmd
// expands %NAME% inside quotes and has no escape there, and PowerShell splits
// a word that begins with a quoted part) or characters to be escaped as
// above: such a name is written for PowerShell, with backtick escapes and
// $([char]0x...) for what must not be shown ("cost`$5.bsp", "100%.bsp",
// "evil$([char]0x202E)txt.bsp").
std::string WindowsQuoted(std::string_view utf8, Quoting quoting = Quoting::WhenNeeded);

// The form of the platform that the program runs on.
inline std::string QuotedText(std::string_view text, Quoting quoting = Quoting::WhenNeeded) {
#ifdef _WIN32
  return WindowsQuoted(text, quoting);
#else
  return ShellQuoted(text, quoting);
#endif
}

inline std::string QuotedPath(const std::filesystem::path& path) { return QuotedText(os::PathText(path)); }

}  // namespace zarnik::cli
