#include "cli/map_targets.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "cli/own_folder.h"

namespace zarnik::cli {
namespace fs = std::filesystem;
namespace {

bool HasExtension(const fs::path& path, std::string_view extension) {
  // The system's own characters (UTF-16 on Windows): any name has them.
  const auto name = path.filename().native();
  if (name.size() < extension.size()) return false;
  return std::equal(extension.begin(), extension.end(), name.end() - extension.size(), [](char wanted, auto found) {
    const auto code = static_cast<unsigned long>(found);
    return code < 0x80 && wanted == std::tolower(static_cast<int>(code));
  });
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
    } else if (!error && (HasExtension(entry.path(), ".bsp") || IsMapArchive(entry.path())) &&
               entry.is_regular_file(error)) {
      targets.push_back({entry.path(), {}});
    }
    if (error) targets.push_back({entry.path(), std::exchange(error, {})});
  }
}

}  // namespace

bool IsMapArchive(const fs::path& path) { return HasExtension(path, ".pk3"); }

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
