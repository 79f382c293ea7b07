/*
 * Pairs the st_dev and st_ino of one stat call into an identity; when that call fails, there is
 * none.
 */
#include <sys/stat.h>

#include "engine/os/long_path_posix.h"
#include "file_identity.h"

namespace zarnik::cli {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat info {};
  if (os::StatAnyLength(path, &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace zarnik::cli
