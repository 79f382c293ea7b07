#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/path_text.h"

namespace zarnik::cli {

enum class Quoting { WhenNeeded, Always };

// A file name's bytes as one line of text that is safe on a terminal and
// pastes back into a POSIX shell as the same name, whatever the locale.
// Letters of any script, digits and punctuation that a shell leaves alone
// stay as they are; a space or a shell character puts the name in single
// quotes ('q3 port.bsp', 'it'\''s'); control characters, invalid UTF-8 and
// characters that reorder or hide text go in $'...' escapes ('a'$'\n''b',
// $'\033', $'\351'). The empty name is ''.
std::string ShellQuoted(std::string_view bytes, Quoting quoting = Quoting::WhenNeeded);

inline std::string QuotedPath(const std::filesystem::path& path) { return ShellQuoted(PathText(path)); }

}  // namespace zarnik::cli
