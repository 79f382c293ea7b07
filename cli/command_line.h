#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

#include "engine/upgrade/exit_status.h"

namespace zarnik::cli {

enum class Mode { Upgrade, Revert, Info };

struct Options {
  std::vector<std::filesystem::path> paths;
  Mode mode = Mode::Upgrade;
  bool recursive = false;
  bool dry_run = false;
  bool quiet = false;
  bool check = false;  // --info reads each map in a pack whole
  bool json = false;   // JSON Lines on standard output, failures included
};

// Parses the command line. Returns no options when the program should end
// at once (help or version printed on `out`, or bad usage reported on
// `err`), with the exit status in `exit_status`.
std::optional<Options> ParseCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, int& exit_status);

}  // namespace zarnik::cli
