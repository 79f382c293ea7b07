#include <windows.h>

#include "cli/own_folder.h"
#include "engine/windows_error.h"

namespace zarnik::cli {

// The C++ library here sees through junctions and symbolic links; their
// attributes tell them apart.
bool IsOwnFolder(const std::filesystem::directory_entry& entry, std::error_code& error) {
  const DWORD attributes = ::GetFileAttributesW(entry.path().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = LastWindowsError();
    return false;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace zarnik::cli
