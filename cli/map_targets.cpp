#include "cli/map_targets.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace zarnik::cli {
namespace fs = std::filesystem;
namespace {

bool HasMapExtension(const fs::path& path) {
  constexpr std::string_view kExtension = ".bsp";
  const std::string name = path.filename().string();
  if (name.size() < kExtension.size()) return false;
  return std::equal(kExtension.begin(), kExtension.end(), name.end() - kExtension.size(),
                    [](char wanted, char found) { return wanted == std::tolower(static_cast<unsigned char>(found)); });
}

void CollectFolder(const fs::path& folder, std::vector<MapTarget>& targets) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  if (error) {
    targets.push_back({folder, error});
    return;
  }
  std::sort(entries.begin(), entries.end());

  for (const fs::directory_entry& entry : entries) {
    // The entry's own type, not its link target's: a link to a folder is
    // not walked, so the walk stays in the tree. Links to files are upgraded.
    const fs::file_status own = entry.symlink_status(error);
    if (!error && fs::is_directory(own)) {
      CollectFolder(entry.path(), targets);
    } else if (!error && HasMapExtension(entry.path()) && entry.is_regular_file(error)) {
      targets.push_back({entry.path(), {}});
    }
    if (error) targets.push_back({entry.path(), std::exchange(error, {})});
  }
}

}  // namespace

std::vector<MapTarget> CollectTargets(const std::vector<fs::path>& paths, bool recursive) {
  std::vector<MapTarget> targets;
  for (const fs::path& path : paths) {
    std::error_code ignored;  // a path that cannot be looked at fails as a file, with its reason
    if (recursive && fs::is_directory(path, ignored)) {
      CollectFolder(path, targets);
    } else {
      targets.push_back({path, {}});
    }
  }
  return targets;
}

}  // namespace zarnik::cli
