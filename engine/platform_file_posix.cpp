#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/file_error.h"
#include "engine/platform_file.h"

namespace zarnik::platform {
namespace {

constexpr int kClosed = -1;

std::error_code RefusalFor(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return {EISDIR, std::system_category()};
  if (S_ISFIFO(mode)) return NotRegularFile::NamedPipe;
  if (S_ISSOCK(mode)) return NotRegularFile::Socket;
  if (S_ISCHR(mode)) return NotRegularFile::CharacterDevice;
  if (S_ISBLK(mode)) return NotRegularFile::BlockDevice;
  return NotRegularFile::OtherKind;
}

}  // namespace

OpenFile::OpenFile(std::filesystem::path path, FileAccess access) : path_(std::move(path)), handle_(kClosed) {
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0) Fail(errno);
  if (const auto refusal = RefusalFor(info.st_mode)) Fail(refusal);

  // O_NONBLOCK and O_NOCTTY guard against the path being swapped for a pipe
  // or terminal between the stat above and this open.
  const int mode = access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY;
  handle_ = ::open(path_.c_str(), mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (handle_ == kClosed) Fail(errno);

  if (::fstat(handle_, &info) != 0) Fail(errno);
  if (const auto refusal = RefusalFor(info.st_mode)) Fail(refusal);
}

OpenFile::~OpenFile() {
  if (handle_ != kClosed) ::close(handle_);
}

void OpenFile::LockExclusive() {
  while (::flock(handle_, LOCK_EX) != 0) {
    if (errno != EINTR) Fail(errno);
  }
}

std::size_t OpenFile::ReadAt(std::span<char> buffer, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t got = ::pread(handle_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void OpenFile::WriteAt(std::span<const char> bytes, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::pwrite(handle_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (put == 0) Fail(EIO);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    done += static_cast<std::size_t>(put);
  }
}

void OpenFile::Flush() {
  if (::fsync(handle_) != 0) Fail(errno);
}

void OpenFile::Close() {
  // Linux releases the descriptor even when close reports an error, so it
  // must not be closed again.
  const int handle = std::exchange(handle_, kClosed);
  if (::close(handle) != 0) Fail(errno);
}

void OpenFile::Fail(int system_error) { Fail(std::error_code(system_error, std::system_category())); }

void OpenFile::Fail(std::error_code reason) {
  // A failing constructor gets no destructor call, so the descriptor is
  // released here; nothing is done with a file after it failed anyway.
  if (handle_ != kClosed) ::close(std::exchange(handle_, kClosed));
  throw FileError(path_, reason);
}

}  // namespace zarnik::platform
