#pragma once

// What the program starts with, and what it says when it ends before a
// window opens, each in its own system's way.

#include <string>
#include <string_view>
#include <vector>

namespace zarnik::ui {

// The program's name and arguments as UTF-8. On Windows they are taken
// from the UTF-16 command line, since `argv` holds them in the ANSI code
// page, which cannot spell most names.
std::vector<std::string> ProgramArguments(int argc, char** argv);

enum class StartUpTextKind { kInformation, kError };

// Shows a text that the program ends with (its help, its version, bad
// usage, why it cannot start): on standard output or standard error, or,
// where programs with windows have no terminal, in a message box with
// `title` and the kind's icon.
void ShowStartUpText(std::string_view title, std::string_view text, StartUpTextKind kind);

// Starts this program once more, its window opening with `map_path`
// (UTF-8) chosen, at `place` in the row of windows that one command opens
// (1 for the second map, and so on); returns without waiting for it.
void StartWithMap(std::string_view map_path, int place);

// This program's place in that row: 0 for the first window or one opened
// alone. Its windows open that many steps down and to the right of the
// centre of the screen, so that no window hides another.
int WindowPlace();

}  // namespace zarnik::ui
