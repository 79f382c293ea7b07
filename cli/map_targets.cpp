#include "cli/map_targets.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "cli/own_folder.h"
#include "engine/map_name.h"

namespace zarnik::cli {
namespace fs = std::filesystem;
namespace {

bool HasExtension(const fs::path& path, std::string_view extension) {
  const fs::path::string_type name = path.filename().native();
  return EndsInExtension(std::basic_string_view<fs::path::value_type>(name), extension);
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
    // A link to a folder is not walked, so the walk stays in the tree.
    // Links to files are upgraded.
    if (IsOwnFolder(entry, error)) {
      CollectFolder(entry.path(), targets);
    } else if (!error && (HasExtension(entry.path(), kMapExtension) || IsMapArchive(entry.path())) &&
               entry.is_regular_file(error)) {
      targets.push_back({entry.path(), {}});
    }
    if (error) targets.push_back({entry.path(), std::exchange(error, {})});
  }
}

}  // namespace

bool IsMapArchive(const fs::path& path) { return HasExtension(path, kMapArchiveExtension); }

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
