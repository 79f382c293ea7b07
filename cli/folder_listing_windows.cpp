#include <windows.h>

#include <algorithm>

#include "cli/folder_listing.h"
#include "engine/windows_error.h"
#include "engine/windows_path.h"

namespace zarnik::cli {
namespace {

DWORD AttributesOf(const std::filesystem::path& path) {
  const std::wstring full = windows_path::LongForm(path);
  return ::GetFileAttributesW(full.empty() ? path.c_str() : full.c_str());
}

}  // namespace

std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder, std::error_code& error) {
  std::vector<FolderEntry> entries;
  const std::wstring full = windows_path::LongForm(folder);
  const std::filesystem::path listed = full.empty() ? folder : std::filesystem::path(full);
  for (std::filesystem::directory_iterator it(listed, error), end; !error && it != end; it.increment(error)) {
    FolderEntry& entry = entries.emplace_back();
    entry.name = it->path().filename();
    // The C++ library here sees through junctions and symbolic links; their
    // attributes tell them apart. The entry's path is in the long form
    // already.
    const DWORD attributes = ::GetFileAttributesW(it->path().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      entry.error = LastWindowsError();
      continue;
    }
    const bool folder_kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.own_folder = folder_kind && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    // A link to a file is taken as the file; what it leads to is opened
    // later, and fails there with its own reason when it is no file.
    entry.file = !folder_kind && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
  }
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool IsFolder(const std::filesystem::path& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace zarnik::cli
