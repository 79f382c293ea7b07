/*
 * Checks that a name in a folder still stands for an open file, and judges what is found under a
 * name beside it. FolderHolding gives a descriptor of the folder, which NamesFile and
 * UnchangeableFolder can take, so that the folder's path need not be resolved again. Files are
 * compared by device and inode, not by name.
 */
#include "beside_file_posix.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/os/file_error.h"
#include "engine/os/long_path_posix.h"
#include "engine/os/replace_error.h"

namespace zarnik::os {
namespace {

namespace fs = std::filesystem;

// A bare name such as "a.bsp" has an empty parent path, which cannot be opened.
fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name the system knows an open file under, for a file reached through
// a symbolic link.
fs::path NameOfOpenFile(int file, const fs::path& shown) {
  std::error_code error;
  fs::path name = fs::read_symlink("/proc/self/fd/" + std::to_string(file), error);
  if (error) throw FileError(shown, error);
  return name;
}

}  // namespace

bool NamesFile(int folder, const std::string& name, const struct stat& file) {
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(info, file);
}

// Looks at most twice: first at the name in `target`, then, if that is a symbolic link, at the
// name the system gives the open file. The caller owns the returned descriptor and must close it.
int FolderHolding(const fs::path& target, int file, const fs::path& shown, fs::path& file_path) {
  struct stat opened {};
  if (::fstat(file, &opened) != 0) throw FileError(shown, {errno, std::system_category()});
  fs::path where = target;
  for (int look = 0;; ++look) {
    const int folder = OpenAnyLength(FolderOf(where), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) throw FileError(FolderOf(where), {errno, std::system_category()});
    struct stat named {};
    const bool found = ::fstatat(folder, where.filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
    if (found && SameFile(named, opened)) {
      file_path = where;
      return folder;
    }
    ::close(folder);
    // Only a symbolic link seen on the first look leads to another name to try.
    if (look > 0 || !found || !S_ISLNK(named.st_mode)) {
      throw ReplaceError(shown,
                         "it or its folder was moved or replaced while it was being upgraded; it is left as it is");
    }
    where = NameOfOpenFile(file, shown);
  }
}

FolderAttribute UnchangeableFolder(int folder) {
  int flags = 0;
  if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) != 0) return FolderAttribute::None;  // a file system without them
  // A folder with both attributes is reported as append-only.
  if ((flags & FS_APPEND_FL) != 0) return FolderAttribute::AppendOnly;
  if ((flags & FS_IMMUTABLE_FL) != 0) return FolderAttribute::Immutable;
  return FolderAttribute::None;
}

// `found` must come from a stat that does not follow links, or a link would be judged as what it
// leads to. Folders are ruled out before the link count, which is often above 1 for them.
const char* NotALeftover(const struct stat& found, const struct stat& file) {
  if (S_ISDIR(found.st_mode)) return "a folder";
  if (S_ISLNK(found.st_mode)) return "a symbolic link";
  if (!S_ISREG(found.st_mode)) return "something that is not a regular file";
  if (found.st_nlink > 1) return "a file with other names (hard links)";
  if (found.st_uid != ::geteuid() && found.st_uid != file.st_uid) return "a file of another user";
  return nullptr;
}

}  // namespace zarnik::os
