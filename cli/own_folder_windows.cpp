#include <windows.h>

#include "cli/own_folder.h"
#include "engine/windows_error.h"
#include "engine/windows_path.h"

namespace zarnik::cli {
namespace {

// The entries of a folder listed by its long form carry that form already.
DWORD AttributesOf(const std::filesystem::path& path) {
  const std::wstring full = windows_path::LongForm(path);
  return ::GetFileAttributesW(full.empty() ? path.c_str() : full.c_str());
}

}  // namespace

std::filesystem::path ListablePath(const std::filesystem::path& folder) {
  std::wstring full = windows_path::LongForm(folder);
  return full.empty() ? folder : std::filesystem::path(std::move(full));
}

bool IsFolder(const std::filesystem::path& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The C++ library here sees through junctions and symbolic links; their
// attributes tell them apart.
bool IsOwnFolder(const std::filesystem::directory_entry& entry, std::error_code& error) {
  const DWORD attributes = AttributesOf(entry.path());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = LastWindowsError();
    return false;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// A link to a file is taken as the file; what it leads to is opened later,
// and fails there with its own reason when it is no file.
bool IsFile(const std::filesystem::directory_entry& entry, std::error_code& error) {
  const DWORD attributes = AttributesOf(entry.path());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = LastWindowsError();
    return false;
  }
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace zarnik::cli
