#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "engine/os/file_error.h"
#include "engine/os/platform_file.h"
#include "engine/upgrade/archive_error.h"
#include "map_targets.h"
#include "quoted_path.h"

namespace zarnik::cli {

// "zarnik-cli: PATH: REASON", the path quoted for the terminal.
inline std::string FailureLine(const os::FileError& error) {
  return "zarnik-cli: " + QuotedPath(error.path()) + ": " + error.reason();
}

// "zarnik-cli: ARCHIVE: REASON" or "zarnik-cli: ARCHIVE: ENTRY: REASON".
inline std::string FailureLine(const upgrade::ArchiveError& error) {
  const std::string entry = error.entry().empty() ? "" : QuotedText(error.entry()) + ": ";
  return "zarnik-cli: " + QuotedPath(error.path()) + ": " + entry + error.reason();
}

// Why one target failed: the file (and the map inside it) to blame, the
// reason, and the line that tells it.
struct TargetFailure {
  std::filesystem::path path;
  std::string entry;  // empty when the file as a whole is to blame
  std::string reason;
  std::string line;
};

// Hands one target to `process`, with whether it is a map archive, and
// returns its failure, if any.
template <typename Process>
std::optional<TargetFailure> TryTarget(const MapTarget& target, Process process) {
  try {
    if (target.walk_error) throw os::FileError(target.path, target.walk_error);
    process(os::FileLocation(target.path, target.walk_root), IsMapArchive(target.path));
    return std::nullopt;
  } catch (const os::FileError& error) {
    const bool folder_not_walked =
        target.not_walked && error.path() == target.path && error.code() == std::errc::is_a_directory;
    const std::string hint = folder_not_walked ? kFolderNotWalked : "";
    return TargetFailure{error.path(), {}, error.reason() + hint, FailureLine(error) + hint};
  } catch (const upgrade::ArchiveError& error) {
    return TargetFailure{error.path(), error.entry(), error.reason(), FailureLine(error)};
  }
}

// TryTarget, printing the failure to `err`. Returns false when the target
// failed.
template <typename Process>
bool ProcessTarget(const MapTarget& target, std::ostream& err, Process process) {
  const std::optional<TargetFailure> failure = TryTarget(target, process);
  if (failure) err << failure->line << '\n';
  return !failure;
}

}  // namespace zarnik::cli
