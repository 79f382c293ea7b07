#pragma once

// What Upgrade does to the chosen file: a map file is upgraded in place; a
// map pack (a name that ends in ".pk3", any case) has each of its maps
// upgraded, as zarnik-cli upgrades it.

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace zarnik {

struct FailedMap {
  std::string name;  // the entry's name in the pack, raw bytes
  std::string reason;
};

struct ChosenFileReport {
  bool upgraded = false;  // the map, or at least one map of the pack
  bool pack = false;
  // The pack was first put back as it was before an earlier run that was
  // cut off as it patched it (its journal lay beside it).
  bool restored = false;
  std::vector<FailedMap> failed_maps;  // maps of the pack left as they were
};

// Thrown when `ending` stopped a pack's rewrite, which left the pack as it
// was.
struct UpgradeCutOff {};

// Throws FileError when the file cannot be opened, read or written, and
// zip::ArchiveError for a pack that cannot be rewritten as a whole.
ChosenFileReport UpgradeChosenFile(const std::filesystem::path& path, const std::stop_token& ending);

}  // namespace zarnik
