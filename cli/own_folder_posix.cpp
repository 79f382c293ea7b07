#include "cli/own_folder.h"

namespace zarnik::cli {

std::filesystem::path ListablePath(const std::filesystem::path& folder) { return folder; }

bool IsFolder(const std::filesystem::path& path) {
  std::error_code ignored;  // a path that cannot be looked at fails as a file, with its reason
  return std::filesystem::is_directory(path, ignored);
}

bool IsOwnFolder(const std::filesystem::directory_entry& entry, std::error_code& error) {
  // The entry's own type, not its link target's.
  return std::filesystem::is_directory(entry.symlink_status(error));
}

bool IsFile(const std::filesystem::directory_entry& entry, std::error_code& error) {
  return entry.is_regular_file(error);
}

}  // namespace zarnik::cli
