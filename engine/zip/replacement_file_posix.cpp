#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/file_error.h"
#include "engine/zip/replacement_file.h"

namespace zarnik {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, int system_error) {
  throw FileError(path, {system_error, std::system_category()});
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

}  // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target)) {
  struct stat info {};
  if (::stat(target_.c_str(), &info) != 0) Fail(target_, errno);

  // A dot name, so that folder listings and globs pass over it.
  std::string name = (FolderOf(target_) / ("." + target_.filename().string() + ".zarnik-XXXXXX")).string();
  const int handle = ::mkostemp(name.data(), O_CLOEXEC);
  if (handle < 0) Fail(target_, errno);
  temporary_ = name;
  const bool moded = ::fchmod(handle, info.st_mode & 07777) == 0;
  const int mode_error = errno;
  if (::close(handle) != 0 || !moded) {
    const int reason = moded ? errno : mode_error;
    ::unlink(temporary_.c_str());
    Fail(temporary_, reason);
  }
  try {
    file_.emplace(temporary_, platform::FileAccess::ReadWrite);
  } catch (...) {
    ::unlink(temporary_.c_str());
    throw;
  }
}

ReplacementFile::~ReplacementFile() {
  file_.reset();
  if (!replaced_) ::unlink(temporary_.c_str());
}

void ReplacementFile::Replace(platform::OpenFile& original) {
  file_->Flush();
  file_->Close();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(target_, errno);
  replaced_ = true;
  original.Close();

  const std::filesystem::path folder = FolderOf(target_);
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
