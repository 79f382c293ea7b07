#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace zarnik::cli {

// One file to upgrade, or a place in a folder that could not be looked at.
struct MapTarget {
  std::filesystem::path path;
  std::error_code walk_error;
};

// Every path as given, except that with `recursive` a folder stands for the
// regular *.bsp and *.pk3 files below it (any case), in name order, without
// following links to folders.
// Whether a file is handled as a zip archive of maps: its name ends in
// ".pk3", any case.
bool IsMapArchive(const std::filesystem::path& path);

std::vector<MapTarget> CollectTargets(const std::vector<std::filesystem::path>& paths, bool recursive);

}  // namespace zarnik::cli
