#include "map_targets.h"

#include <string_view>

#include "engine/map_name.h"
#include "folder_listing.h"

namespace zarnik::cli {
namespace fs = std::filesystem;
namespace {

bool HasExtension(const fs::path& path, std::string_view extension) {
  const fs::path::string_type name = path.filename().native();
  return EndsInExtension(std::basic_string_view<fs::path::value_type>(name), extension);
}

void CollectFolder(const fs::path& folder, std::vector<MapTarget>& targets) {
  std::error_code error;
  const std::vector<FolderEntry> entries = ListFolder(folder, error);
  if (error) {
    targets.push_back({folder, error});
    return;
  }
  for (const FolderEntry& entry : entries) {
    const fs::path path = folder / entry.name;
    if (entry.error) {
      targets.push_back({path, entry.error});
    } else if (entry.own_folder) {
      // A link to a folder is not walked, so the walk stays in the tree.
      CollectFolder(path, targets);
    } else if (HasExtension(path, kMapExtension) || IsMapArchive(path)) {
      // A link that leads nowhere fails as the map it is named as.
      if (entry.link_error) {
        targets.push_back({path, entry.link_error});
      } else if (entry.file) {
        targets.push_back({path, {}});
      }
    }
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
