#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

#include "beside_file_posix.h"
#include "engine/os/file_error.h"
#include "engine/os/long_path_posix.h"
#include "engine/os/replace_error.h"
#include "engine/os/replacement_file.h"
#include "kept_attributes.h"

namespace zarnik::os {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& path, int system_error) {
  throw FileError(path, {system_error, std::system_category()});
}

std::string Reason(int error) { return std::system_category().message(error); }

fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

struct stat StatOf(int descriptor, const fs::path& shown) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) Fail(shown, errno);
  return info;
}

// A folder that takes new files but keeps every name it has (chattr +a), or
// takes nothing (+i), can never have the new file renamed into the old one's
// place; refused before anything is made there.
void RefuseUnrenamableFolder(int folder, const fs::path& shown) {
  const FolderAttribute kept = UnchangeableFolder(folder);
  if (kept == FolderAttribute::AppendOnly) {
    throw ReplaceError(shown, "its folder is append-only (as lsattr shows it), so no new version can take its place");
  }
  if (kept == FolderAttribute::Immutable) {
    throw ReplaceError(shown, "its folder is immutable (as lsattr shows it), so nothing in it can change");
  }
}

// A short name, whatever the length of the target's (a name of 255 bytes
// leaves no room to add to it), that says which file it is the new version
// of: the number of the file it replaces, which has no other name (a rename
// would part hard links, and leave the other names with the old file). Only
// a run that holds that file's lock makes one, so one found there while
// this run holds the lock was left by a run that ended before it could
// remove it.
std::string TemporaryName(const struct stat& original, const fs::path& shown) {
  if (original.st_nlink > 1) {
    throw ReplaceError(shown, "it has " + std::to_string(original.st_nlink) +
                                  " names (hard links), and a rewrite would leave the others with the old archive");
  }
  char number[2 * sizeof original.st_ino];
  const auto end = std::to_chars(number, number + sizeof number, original.st_ino, 16).ptr;
  // A dot name, so that folder listings and globs pass over it.
  return ".zarnik-" + std::string(number, end);
}

}  // namespace

ReplacementFile::ReplacementFile(const fs::path& target, os::OpenFile& original, const LeftoverRemoved& removed)
    : shown_(target) {
  const struct stat file = StatOf(original.descriptor(), shown_);
  temporary_name_ = TemporaryName(file, shown_);
  fs::path file_path;
  folder_ = FolderHolding(target, original.descriptor(), shown_, file_path);
  target_name_ = file_path.filename().string();
  temporary_ = FolderOf(file_path) / temporary_name_;
  try {
    RefuseUnrenamableFolder(folder_, shown_);
  } catch (...) {
    ::close(folder_);
    throw;
  }
  // Removed on a signal from before it exists: a Ctrl+C just after the
  // file is made would otherwise leave it behind.
  removal_.emplace(folder_, temporary_name_);
  for (bool first = true;; first = false) {
    // Made here and never through a link, and from now on reached only
    // through this descriptor, so that nothing put under its name later
    // is ever written to or given the archive's owner.
    const int handle =
        ::openat(folder_, temporary_name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle >= 0) {
      made_ = StatOf(handle, shown_);
      removal_->Made(handle);
      // Failures of the hidden file are told as the archive's, whose
      // rewrite they stop.
      file_.emplace(shown_, handle);
      break;
    }
    const int reason = errno;
    struct stat found {};
    const char* taken = nullptr;
    if (reason == EEXIST && ::fstatat(folder_, temporary_name_.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0) {
      taken = NotALeftover(found, file);
    }
    std::string why;
    if (reason != EEXIST) {
      why = "no new file can be made beside it: " + Reason(reason);
    } else if (!first) {
      why = "no new file can be made beside it: " + temporary_name_ + " is there again as soon as it is removed";
    } else if (taken != nullptr) {
      why = "the name " + temporary_name_ + " beside it, which its rewrite needs, is taken by " + taken +
            " that this program did not leave; move it away and try again";
    } else if (::unlinkat(folder_, temporary_name_.c_str(), 0) != 0) {
      why = "a file an earlier run left beside it, " + temporary_name_ + ", cannot be removed (" + Reason(errno) +
            "); remove it and try again";
    } else {
      if (removed) removed(temporary_);
      continue;
    }
    removal_.reset();
    ::close(folder_);
    throw ReplaceError(shown_, why);
  }
  try {
    KeepOwnerAndFileAttributes(original.descriptor(), file_->descriptor(), shown_);
    KeepModeAndExtendedAttributes(original.descriptor(), file_->descriptor(), shown_);
  } catch (...) {
    Abandon();
    throw;
  }
}

ReplacementFile::~ReplacementFile() { Abandon(); }

void ReplacementFile::Abandon() {
  if (made_ && !replaced_) {
    // Only the file made here is removed; where its name has been taken by
    // another, what was written is at least given back while it is open.
    if (NamesFile(folder_, temporary_name_, *made_)) {
      ::unlinkat(folder_, temporary_name_.c_str(), 0);
    } else if (file_ && file_->descriptor() >= 0) {
      [[maybe_unused]] const int emptied = ::ftruncate(file_->descriptor(), 0);
    }
  }
  file_.reset();
  // No longer removed on a signal before the folder's descriptor, which the
  // removal goes through, is given back.
  removal_.reset();
  ::close(folder_);
}

void ReplacementFile::Replace(os::OpenFile& original, const os::FileStamp& when_read) {
  KeepModeAndExtendedAttributes(original.descriptor(), file_->descriptor(), shown_);
  file_->Flush();
  // Another program that wrote to the archive while it was read would lose
  // its change to the rename.
  if (original.Stamp() != when_read) {
    throw ReplaceError(shown_, "changed while it was being upgraded; it is left as it is");
  }
  if (!NamesFile(folder_, temporary_name_, *made_)) {
    throw ReplaceError(shown_, "its new version's name " + temporary_name_ +
                                   " was taken by another file while it was written; it is left as it is");
  }
  // Closed before the rename, so that a failing close (which some file
  // systems report a failed write by) stops it.
  file_->Close();
  removal_->Hold();
  if (::renameat(folder_, temporary_name_.c_str(), folder_, target_name_.c_str()) != 0) Fail(shown_, errno);
  if (!NamesFile(folder_, target_name_, *made_)) {
    // What was renamed is not the file written: the name was swapped in the
    // moment before the rename.
    throw ReplaceError(shown_,
                       "another file was swapped in for its new version as it was put in its place; "
                       "its name no longer names the archive");
  }
  replaced_ = true;
  original.Close();
  if (::fsync(folder_) != 0) Fail(FolderOf(temporary_), errno);
}

}  // namespace zarnik::os
