#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

#include "engine/file_error.h"
#include "engine/long_path_posix.h"
#include "engine/zip/archive_error.h"
#include "kept_attributes.h"
#include "replacement_file.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& path, int system_error) {
  throw FileError(path, {system_error, std::system_category()});
}

fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The file that `target` names, past symbolic links, so that a link stays a
// link and the file it names is the one rewritten: by the name the system
// knows the open file under.
fs::path FileOf(const fs::path& target, int original) {
  struct stat info {};
  const int folder = platform::OpenAnyLength(FolderOf(target), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const bool link = folder >= 0 && ::fstatat(folder, target.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(info.st_mode);
  if (folder >= 0) ::close(folder);
  if (!link) return target;
  std::error_code error;
  fs::path file = fs::read_symlink("/proc/self/fd/" + std::to_string(original), error);
  if (error) throw FileError(target, error);
  return file;
}

// A short name, whatever the length of the target's (a name of 255 bytes
// leaves no room to add to it), that says which file it is the new version
// of: the number of the file it replaces, which has no other name (a rename
// would part hard links, and leave the other names with the old file). Only a run that holds that file's
// lock makes one, so one found there while this run holds the lock was left
// by a run that ended before it could remove it.
std::string TemporaryName(int original, const fs::path& shown) {
  struct stat info {};
  if (::fstat(original, &info) != 0) Fail(shown, errno);
  if (info.st_nlink > 1) {
    throw zip::ArchiveError(shown, {},
                            "it has " + std::to_string(info.st_nlink) +
                                " names (hard links), and a rewrite would leave the others with the old archive");
  }
  char number[2 * sizeof info.st_ino];
  const auto end = std::to_chars(number, number + sizeof number, info.st_ino, 16).ptr;
  // A dot name, so that folder listings and globs pass over it.
  return ".zarnik-" + std::string(number, end);
}

}  // namespace

ReplacementFile::ReplacementFile(const fs::path& target, platform::OpenFile& original)
    : shown_(target), target_(FileOf(target, original.descriptor())) {
  target_name_ = target_.filename().string();
  temporary_name_ = TemporaryName(original.descriptor(), shown_);
  temporary_ = FolderOf(target_) / temporary_name_;
  // Read access, so that the folder can be flushed after the rename.
  folder_ = platform::OpenAnyLength(FolderOf(target_), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) Fail(FolderOf(target_), errno);
  // Removed on a signal from before it exists: a Ctrl+C just after the
  // file is made would otherwise leave it behind.
  removal_.emplace(folder_, temporary_name_);
  for (int attempt = 0;; ++attempt) {
    const int handle =
        ::openat(folder_, temporary_name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle >= 0) {
      // Failures of the hidden file are told as the archive's, whose
      // rewrite they stop.
      if (::close(handle) != 0) {
        const int reason = errno;
        Abandon();
        Fail(shown_, reason);
      }
      break;
    }
    const int reason = errno;
    if (reason != EEXIST || attempt > 0 || ::unlinkat(folder_, temporary_name_.c_str(), 0) != 0) {
      removal_.reset();
      ::close(folder_);
      throw zip::ArchiveError(shown_, {},
                              "no new file can be made beside it: " + std::system_category().message(reason));
    }
  }
  try {
    try {
      file_.emplace(temporary_, platform::FileAccess::ReadWrite);
    } catch (const FileError& error) {
      throw FileError(shown_, error.code());
    }
    KeepOwnerAndFileAttributes(original.descriptor(), file_->descriptor(), shown_);
    KeepModeAndExtendedAttributes(original.descriptor(), file_->descriptor(), shown_);
  } catch (...) {
    Abandon();
    throw;
  }
}

ReplacementFile::~ReplacementFile() { Abandon(); }

void ReplacementFile::Abandon() {
  file_.reset();
  if (!replaced_) ::unlinkat(folder_, temporary_name_.c_str(), 0);
  // No longer removed on a signal before the folder's descriptor, which the
  // removal goes through, is given back.
  removal_.reset();
  ::close(folder_);
}

void ReplacementFile::Replace(platform::OpenFile& original) {
  KeepModeAndExtendedAttributes(original.descriptor(), file_->descriptor(), shown_);
  file_->Flush();
  file_->Close();
  if (::renameat(folder_, temporary_name_.c_str(), folder_, target_name_.c_str()) != 0) Fail(shown_, errno);
  replaced_ = true;
  removal_->Release();
  original.Close();
  if (::fsync(folder_) != 0) Fail(FolderOf(target_), errno);
}

}  // namespace zarnik
