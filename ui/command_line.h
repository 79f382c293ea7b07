#pragma once

// What zarnik's command line asks for. No window toolkit is involved, so
// every backend shows these texts its own way: on a terminal here, in a
// message box where programs have none.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/upgrade/exit_status.h"

namespace zarnik {

// Open the main window, with this map chosen when one was named. Each
// further map named gets a window of its own, in a program started for it,
// as a file manager starts one for each file it opens.
struct OpenWindow {
  std::optional<std::string> map_path;  // UTF-8, as given
  std::vector<std::string> other_maps;
};

// End at once after showing `text`: the help or the version with status 0,
// or one line about bad usage with kExitBadUsage.
struct EndAtOnce {
  std::string text;
  int exit_status;
};

// `args`: the program's name, then its arguments, as UTF-8.
std::variant<OpenWindow, EndAtOnce> ReadCommandLine(const std::vector<std::string>& args);

}  // namespace zarnik
