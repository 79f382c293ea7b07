#include "cli/own_folder.h"

namespace zarnik::cli {

bool IsOwnFolder(const std::filesystem::directory_entry& entry, std::error_code& error) {
  // The entry's own type, not its link target's.
  return std::filesystem::is_directory(entry.symlink_status(error));
}

}  // namespace zarnik::cli
