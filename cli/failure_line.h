#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "engine/file_error.h"
#include "engine/platform_file.h"
#include "engine/zip/archive_error.h"
#include "map_targets.h"
#include "quoted_path.h"

namespace zarnik::cli {

// "zarnik-cli: PATH: REASON", the path quoted for the terminal.
inline std::string FailureLine(const FileError& error) {
  return "zarnik-cli: " + QuotedPath(error.path()) + ": " + error.reason();
}

// "zarnik-cli: ARCHIVE: REASON" or "zarnik-cli: ARCHIVE: ENTRY: REASON".
inline std::string FailureLine(const zip::ArchiveError& error) {
  const std::string entry = error.entry().empty() ? "" : QuotedText(error.entry()) + ": ";
  return "zarnik-cli: " + QuotedPath(error.path()) + ": " + entry + error.reason();
}

// Hands one target to `process`, with whether it is a map archive, and
// prints its failure to `err`. Returns false when the target failed.
template <typename Process>
bool ProcessTarget(const MapTarget& target, std::ostream& err, Process process) {
  try {
    if (target.walk_error) throw FileError(target.path, target.walk_error);
    process(platform::FileLocation(target.path, target.walk_root), IsMapArchive(target.path));
    return true;
  } catch (const FileError& error) {
    const bool folder_not_walked =
        target.not_walked && error.path() == target.path && error.code() == std::errc::is_a_directory;
    err << FailureLine(error) << (folder_not_walked ? kFolderNotWalked : "") << '\n';
  } catch (const zip::ArchiveError& error) {
    err << FailureLine(error) << '\n';
  }
  return false;
}

}  // namespace zarnik::cli
