#include <windows.h>

#include "engine/os/windows_path.h"
#include "file_identity.h"

namespace zarnik::cli {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  // No access asked for, so that a file another program holds open is still
  // looked up; backup semantics admit folders too.
  const HANDLE handle = ::CreateFileW(os::windows_path::LongFormOrAsGiven(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool found = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  if (!found) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace zarnik::cli
