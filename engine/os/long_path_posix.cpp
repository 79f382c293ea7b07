#include "engine/os/long_path_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zarnik::os {

int OpenAnyLength(const std::filesystem::path& path, int flags) {
  const std::string& text = path.native();
  int folder = AT_FDCWD;
  std::size_t at = 0;
  // Leading pieces, each ending in a slash and shorter than PATH_MAX, are
  // opened as folders until what is left fits in one call.
  while (text.size() - at >= PATH_MAX) {
    const std::size_t cut = text.rfind('/', at + PATH_MAX - 2);
    int next = -1;
    if (cut == std::string::npos || cut < at) {
      errno = ENAMETOOLONG;  // one name longer than the system allows
    } else {
      next = ::openat(folder, text.substr(at, cut - at + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    const int reason = errno;
    if (folder != AT_FDCWD) ::close(folder);
    if (next < 0) {
      errno = reason;
      return -1;
    }
    folder = next;
    at = cut + 1;
  }
  const int opened = ::openat(folder, text.c_str() + at, flags);
  const int reason = errno;
  if (folder != AT_FDCWD) ::close(folder);
  errno = reason;
  return opened;
}

int OpenBelowWithoutLinks(const std::filesystem::path& root, const std::filesystem::path& path) {
  // A walk names what it finds as the root's path with names added to it.
  const std::string& text = path.native();
  const std::string& start = root.native();
  std::size_t at = start.size();
  while (at < text.size() && text[at] == '/') ++at;
  if (text.compare(0, start.size(), start) != 0 || (at == start.size() && !start.ends_with('/')) || at == text.size()) {
    errno = EINVAL;
    return -1;
  }
  const std::filesystem::path below(text.substr(at));
  int folder = OpenAnyLength(root, O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (auto piece = below.begin(); folder >= 0 && piece != below.end();) {
    const std::filesystem::path& name = *piece;
    const bool last = ++piece == below.end();
    // O_PATH with O_NOFOLLOW opens a link itself, which its opener then
    // refuses; a folder that is a link fails O_DIRECTORY and is told apart.
    const int next = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC | (last ? 0 : O_DIRECTORY));
    int reason = errno;
    struct stat info {};
    if (next < 0 && reason == ENOTDIR && ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
      reason = ELOOP;
    }
    ::close(folder);
    folder = next;
    errno = reason;
  }
  return folder;
}

int StatAnyLength(const std::filesystem::path& path, struct stat* info) {
  if (path.native().size() < PATH_MAX) return ::stat(path.c_str(), info);
  const int named = OpenAnyLength(path, O_PATH | O_CLOEXEC);
  if (named < 0) return -1;
  const int result = ::fstat(named, info);
  const int reason = errno;
  ::close(named);
  errno = reason;
  return result;
}

}  // namespace zarnik::os
