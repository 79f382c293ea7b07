#pragma once

#include <string>

#include "cli/quoted_path.h"
#include "engine/file_error.h"

namespace zarnik::cli {

// "zarnik-cli: PATH: REASON", the path quoted for the terminal.
inline std::string FailureLine(const FileError& error) {
  return "zarnik-cli: " + QuotedPath(error.path()) + ": " + error.reason();
}

}  // namespace zarnik::cli
