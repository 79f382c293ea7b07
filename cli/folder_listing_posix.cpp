/*
 * Reads a folder through one open descriptor: the listing is built on it, and an entry whose type
 * the listing leaves open is looked at relative to it. A folder's failure goes to the caller's
 * `error`, an entry's to that entry, so that one unreadable entry does not end the listing. The
 * entries come back sorted by name.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/os/long_path_posix.h"
#include "folder_listing.h"

namespace zarnik::cli {
namespace {

std::error_code LastError() { return {errno, std::system_category()}; }

// What an entry is, from its own type where the listing tells it; a link is
// never followed.
void LookAt(int folder, const dirent& found, FolderEntry& entry) {
  unsigned char type = found.d_type;
  struct stat info {};
  if (type == DT_UNKNOWN) {
    if (::fstatat(folder, found.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      entry.error = LastError();
      return;
    }
    // Pipes, sockets and devices stay DT_UNKNOWN here, which leaves all three flags false.
    type = S_ISDIR(info.st_mode)   ? DT_DIR
           : S_ISREG(info.st_mode) ? DT_REG
           : S_ISLNK(info.st_mode) ? DT_LNK
                                   : DT_UNKNOWN;
  }
  entry.own_folder = type == DT_DIR;
  entry.file = type == DT_REG;
  entry.link = type == DT_LNK;
}

}  // namespace

std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder, std::error_code& error) {
  std::vector<FolderEntry> entries;
  const int handle = os::OpenAnyLength(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) {
    error = LastError();
    return entries;
  }
  // From here closedir closes the descriptor too; only a failed fdopendir leaves it to be closed
  // by hand.
  DIR* listing = ::fdopendir(handle);
  if (listing == nullptr) {
    error = LastError();
    ::close(handle);
    return entries;
  }
  // readdir returns null both at the end and on an error; only errno, cleared before each call,
  // tells which.
  errno = 0;
  while (const dirent* found = ::readdir(listing)) {
    if (std::strcmp(found->d_name, ".") != 0 && std::strcmp(found->d_name, "..") != 0) {
      FolderEntry& entry = entries.emplace_back();
      entry.name = found->d_name;
      LookAt(handle, *found, entry);
    }
    errno = 0;
  }
  if (errno != 0) error = LastError();
  ::closedir(listing);
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool IsFolder(const std::filesystem::path& path) {
  struct stat info {};
  // A path that cannot be looked at fails as a file, with its reason.
  return os::StatAnyLength(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace zarnik::cli
