#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace zarnik::cli {

// One entry of a folder, as a walk of the folder needs to know it.
struct FolderEntry {
  std::filesystem::path name;
  // A folder in its own right: not a symbolic link to one and, on Windows,
  // no junction or other reparse point either.
  bool own_folder = false;
  bool file = false;  // a regular file itself, not a link to one
  // A symbolic link (on Windows any reparse point) that is not a folder's:
  // what it leads to is not looked at.
  bool link = false;
  std::error_code error;  // why the entry could not be looked at
};

// The entries of `folder` in name order, at any depth: on POSIX systems
// through the folder's own descriptor (openat, fdopendir), on Windows
// through the long path form, so that folders nested past PATH_MAX or
// MAX_PATH are listed too. Sets `error` when the folder cannot be listed.
std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder, std::error_code& error);

// Whether a path names a folder, past symbolic links.
bool IsFolder(const std::filesystem::path& path);

}  // namespace zarnik::cli
