#include "wildcards.h"

namespace zarnik::cli {

// The shell has expanded the patterns; a * here is part of a name.
std::vector<MapTarget> ExpandWildcards(const std::vector<std::filesystem::path>& paths) {
  std::vector<MapTarget> targets;
  for (const std::filesystem::path& path : paths) targets.push_back(MapTarget::Named(path));
  return targets;
}

}  // namespace zarnik::cli
