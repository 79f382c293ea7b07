#pragma once

#include <string>

#include "cli/quoted_path.h"
#include "engine/file_error.h"
#include "engine/zip/archive_error.h"

namespace zarnik::cli {

// "zarnik-cli: PATH: REASON", the path quoted for the terminal.
inline std::string FailureLine(const FileError& error) {
  return "zarnik-cli: " + QuotedPath(error.path()) + ": " + error.reason();
}

// "zarnik-cli: ARCHIVE: REASON" or "zarnik-cli: ARCHIVE: ENTRY: REASON".
inline std::string FailureLine(const zip::ArchiveError& error) {
  const std::string entry = error.entry().empty() ? "" : ShellQuoted(error.entry()) + ": ";
  return "zarnik-cli: " + QuotedPath(error.path()) + ": " + entry + error.reason();
}

}  // namespace zarnik::cli
