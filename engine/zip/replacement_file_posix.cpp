#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

#include "engine/file_error.h"
#include "engine/zip/archive_error.h"
#include "engine/zip/kept_attributes.h"
#include "engine/zip/replacement_file.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& path, int system_error) {
  throw FileError(path, {system_error, std::system_category()});
}

fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The file a descriptor is open on, by the name the system knows it under:
// where a symbolic link led to, so that the link stays a link and the file
// it names is the one rewritten.
fs::path FileOf(int descriptor, const fs::path& shown) {
  std::error_code error;
  fs::path file = fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
  if (error) throw FileError(shown, error);
  return file;
}

// A short name, whatever the length of the target's (a name of 255 bytes
// leaves no room to add to it), that says which file it is the new version
// of: the number of the file it replaces. Only a run that holds that file's
// lock makes one, so one found there while this run holds the lock was left
// by a run that ended before it could remove it.
std::string TemporaryName(int original, const fs::path& shown) {
  struct stat info {};
  if (::fstat(original, &info) != 0) Fail(shown, errno);
  char number[2 * sizeof info.st_ino];
  const auto end = std::to_chars(number, number + sizeof number, info.st_ino, 16).ptr;
  // A dot name, so that folder listings and globs pass over it.
  return ".zarnik-" + std::string(number, end);
}

}  // namespace

ReplacementFile::ReplacementFile(const fs::path& target, platform::OpenFile& original)
    : shown_(target), target_(FileOf(original.descriptor(), target)) {
  temporary_ = FolderOf(target_) / TemporaryName(original.descriptor(), shown_);
  int handle = -1;
  for (int attempt = 0; handle < 0; ++attempt) {
    handle = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle >= 0) break;
    const int reason = errno;
    if (reason != EEXIST || attempt > 0 || ::unlink(temporary_.c_str()) != 0) {
      throw zip::ArchiveError(shown_, {},
                              "no new file can be made beside it: " + std::system_category().message(reason));
    }
  }
  removal_.emplace(temporary_);
  // Failures of the hidden file are told as the archive's, whose rewrite
  // they stop.
  if (::close(handle) != 0) {
    const int reason = errno;
    ::unlink(temporary_.c_str());
    Fail(shown_, reason);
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
    file_.reset();
    ::unlink(temporary_.c_str());
    throw;
  }
}

ReplacementFile::~ReplacementFile() {
  file_.reset();
  if (!replaced_) ::unlink(temporary_.c_str());
}

void ReplacementFile::Replace(platform::OpenFile& original) {
  KeepModeAndExtendedAttributes(original.descriptor(), file_->descriptor(), shown_);
  file_->Flush();
  file_->Close();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(shown_, errno);
  replaced_ = true;
  removal_->Release();
  original.Close();

  const fs::path folder = FolderOf(target_);
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) Fail(folder, errno);
  if (::fsync(handle) != 0) {
    const int reason = errno;
    ::close(handle);
    Fail(folder, reason);
  }
  if (::close(handle) != 0) Fail(folder, errno);
}

}  // namespace zarnik
