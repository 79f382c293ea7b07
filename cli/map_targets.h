#pragma once

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace zarnik::cli {

// One file to upgrade, a place in a folder that could not be looked at, or a
// symbolic link that a walk passed over.
struct MapTarget {
  static MapTarget Named(std::filesystem::path path) { return {std::move(path), {}, {}, false, false}; }
  // Named while -r was not given.
  static MapTarget NotWalked(std::filesystem::path path) { return {std::move(path), {}, {}, false, true}; }
  static MapTarget Failed(std::filesystem::path path, std::error_code error) {
    return {std::move(path), error, {}, false, false};
  }
  static MapTarget Found(std::filesystem::path path, std::filesystem::path root) {
    return {std::move(path), {}, std::move(root), false, false};
  }
  static MapTarget SkippedLink(std::filesystem::path path) { return {std::move(path), {}, {}, true, false}; }

  std::filesystem::path path;
  std::error_code walk_error;
  // For a file found by walking a folder: that folder, below which no link
  // is followed when the file is opened.
  std::filesystem::path walk_root;
  bool skipped_link = false;
  // Named without -r, so that a folder here is refused with what -r would
  // do with it.
  bool not_walked = false;
};

// Whether a file is handled as a zip archive of maps: its name ends in
// ".pk3", any case.
bool IsMapArchive(const std::filesystem::path& path);

// What is said of a link that a walk passed over.
inline constexpr const char* kSkippedLink = " (a symbolic link, which -r does not follow)";

// What follows the reason when a folder is named without -r, as cp says
// "-r not specified".
inline constexpr const char* kFolderNotWalked = " (-r does the maps below it)";

// Every path as given, except that with `recursive` a folder stands for the
// regular *.bsp and *.pk3 files below it (any case), in name order. Links met
// in the walk are not followed, neither to folders nor to files, as chmod -R
// and chown -R do not: a link named as a map is a target marked skipped.
std::vector<MapTarget> CollectTargets(const std::vector<std::filesystem::path>& paths, bool recursive);

}  // namespace zarnik::cli
