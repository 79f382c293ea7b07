/*
 * Turns the paths given into a flat list of targets. Without `recursive` no path is looked at on
 * disk; with it, folders are walked depth first, and a place that cannot be looked at becomes a
 * target too, so that the walk goes on and the failure is told in its turn. A path given twice
 * yields its targets twice.
 */
#include "map_targets.h"

#include <string_view>

#include "engine/upgrade/map_name.h"
#include "folder_listing.h"

namespace zarnik::cli {
namespace fs = std::filesystem;
namespace {

bool HasExtension(const fs::path& path, std::string_view extension) {
  // Compared in the native form, wide on Windows, so that no name needs converting.
  const fs::path::string_type name = path.filename().native();
  return upgrade::EndsInExtension(std::basic_string_view<fs::path::value_type>(name), extension);
}

void CollectFolder(const fs::path& root, const fs::path& folder, std::vector<MapTarget>& targets) {
  std::error_code error;
  const std::vector<FolderEntry> entries = ListFolder(folder, error);
  if (error) {
    targets.push_back(MapTarget::Failed(folder, error));
    return;
  }
  for (const FolderEntry& entry : entries) {
    const fs::path path = folder / entry.name;
    if (entry.error) {
      targets.push_back(MapTarget::Failed(path, entry.error));
    } else if (entry.own_folder) {
      // Tested before the name, so a folder called maps.pk3 is walked, not taken for an archive.
      CollectFolder(root, path, targets);
    } else if (HasExtension(path, upgrade::kMapExtension) || IsMapArchive(path)) {
      // A link would lead the walk out of the tree, to files anywhere, so
      // that a run as root over a user's tree could change a system's.
      if (entry.link) {
        targets.push_back(MapTarget::SkippedLink(path));
      } else if (entry.file) {
        targets.push_back(MapTarget::Found(path, root));
      }
    }
  }
}

}  // namespace

bool IsMapArchive(const fs::path& path) { return HasExtension(path, upgrade::kMapArchiveExtension); }

std::vector<MapTarget> CollectTargets(const std::vector<fs::path>& paths, bool recursive) {
  std::vector<MapTarget> targets;
  for (const fs::path& path : paths) {
    if (!recursive) {
      targets.push_back(MapTarget::NotWalked(path));
    } else if (IsFolder(path)) {
      CollectFolder(path, path, targets);
    } else {
      // IsFolder is false for a missing path too, so that path stays in the list as a target.
      targets.push_back(MapTarget::Named(path));
    }
  }
  return targets;
}

}  // namespace zarnik::cli
