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
  for (fs::directory_iterator it(ListablePath(folder), error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  if (error) {
    targets.push_back({folder, error});
    return;
  }
  std::sort(entries.begin(), entries.end());

  for (const fs::directory_entry& entry : entries) {
    // Named below the folder as it was given, whatever form it was listed by.
    const fs::path path = folder / entry.path().filename();
    // A link to a folder is not walked, so the walk stays in the tree.
    // Links to files are upgraded.
    if (IsOwnFolder(entry, error)) {
      CollectFolder(path, targets);
    } else if (!error && (HasExtension(path, kMapExtension) || IsMapArchive(path)) && IsFile(entry, error)) {
      targets.push_back({path, {}});
    }
    if (error) targets.push_back({path, std::exchange(error, {})});
  }
}

}  // namespace

bool IsMapArchive(const fs::path& path) { return HasExtension(path, kMapArchiveExtension); }

std::vector<MapTarget> CollectTargets(const std::vector<fs::path>& paths, bool recursive) {
  std::vector<MapTarget> targets;
  for (const fs::path& path : paths) {
    if (recursive && IsFolder(path)) {
      CollectFolder(path, targets);
    } else {
      targets.push_back({path, {}});
    }
  }
  return targets;
}

}  // namespace zarnik::cli
