#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace zarnik::cli {

struct Options {
  std::vector<std::filesystem::path> paths;
  bool recursive = false;
  bool dry_run = false;
  bool quiet = false;
};

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitBadUsage = 2;

// Parses the command line. Returns no options when the program should end
// at once (help or version printed, or bad usage reported), with the exit
// status in `exit_status`.
std::optional<Options> ParseCommandLine(int argc, char** argv, int& exit_status);

}  // namespace zarnik::cli
