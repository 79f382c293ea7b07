#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>

#include "engine/os/file_error.h"
#include "engine/os/long_path_posix.h"
#include "engine/os/platform_file.h"

namespace zarnik::os {
namespace {

constexpr int kClosed = -1;

std::error_code RefusalFor(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return {EISDIR, std::system_category()};
  if (S_ISFIFO(mode)) return ZarnikError::NamedPipe;
  if (S_ISSOCK(mode)) return ZarnikError::Socket;
  if (S_ISCHR(mode)) return ZarnikError::CharacterDevice;
  if (S_ISBLK(mode)) return ZarnikError::BlockDevice;
  // Only a file found in a walk is opened without following its link.
  if (S_ISLNK(mode)) return ZarnikError::LinkInWalk;
  return ZarnikError::OtherKind;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ != kClosed) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Each takes its lock without waiting and returns 0, or errno when it fails.
int TryWholeFileLock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno; }

int TryRecordLock(int fd) {
  // A lock of the open file description, not of the process, so that it
  // lasts as long as this descriptor; a length of 0 covers the whole file,
  // however long it grows.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 0 : errno;
}

}  // namespace

OpenFile::OpenFile(const FileLocation& location, FileAccess access) : path_(location.path), handle_(kClosed) {
  // An O_PATH descriptor names the file without opening it for I/O, so a
  // device behind the path is not woken and a pipe does not block. Once it
  // is known to be a regular file, that very file is opened through it:
  // swapping the path afterwards no longer matters. Linux reopens such a
  // descriptor only through its name under /proc (openat2 takes a path too).
  const Descriptor named(location.walk_root.empty() ? OpenAnyLength(path_, O_PATH | O_CLOEXEC)
                                                    : OpenBelowWithoutLinks(location.walk_root, path_));
  if (named.get() == kClosed)
    Fail(errno == ELOOP && !location.walk_root.empty() ? ZarnikError::LinkInWalk
                                                       : std::error_code(errno, std::system_category()));
  struct stat info {};
  if (::fstat(named.get(), &info) != 0) Fail(errno);
  if (const auto refusal = RefusalFor(info.st_mode)) Fail(refusal);

  const int mode = access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY;
  const std::string same_file = "/proc/self/fd/" + std::to_string(named.get());
  handle_ = ::open(same_file.c_str(), mode | O_CLOEXEC | O_NOCTTY);
  if (handle_ == kClosed) {
    // The file was there a moment ago; its name under /proc is missing only
    // when /proc is, and "No such file" would then be untrue.
    const int reason = errno;
    if (reason == ENOENT && ::access("/proc/self/fd", F_OK) != 0) Fail(ZarnikError::NoProc);
    Fail(reason);
  }
}

OpenFile::OpenFile(std::filesystem::path path, NativeHandle handle) : path_(std::move(path)), handle_(handle) {}

OpenFile::~OpenFile() {
  if (handle_ != kClosed) ::close(handle_);
}

void OpenFile::LockExclusive() {
  // Other programs lock with flock or with POSIX record locks (fcntl,
  // lockf), which Linux keeps apart, so both kinds are taken, one after the
  // other. Neither waits with a timeout, so each is tried again and again,
  // at growing intervals, until the one wait is over.
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  std::chrono::milliseconds pause{1};
  for (const auto try_lock : {TryWholeFileLock, TryRecordLock}) {
    for (int error; (error = try_lock(handle_)) != 0;) {
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK && error != EAGAIN && error != EACCES) Fail(error);
      if (std::chrono::steady_clock::now() >= deadline) Fail(ZarnikError::Locked);
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds{50});
    }
  }
}

std::uint64_t OpenFile::Size() {
  struct stat info {};
  if (::fstat(handle_, &info) != 0) Fail(errno);
  return static_cast<std::uint64_t>(info.st_size);
}

FileStamp OpenFile::Stamp() {
  struct stat info {};
  if (::fstat(handle_, &info) != 0) Fail(errno);
  constexpr std::int64_t kNanoseconds = 1'000'000'000;
  return {static_cast<std::uint64_t>(info.st_size), info.st_mtim.tv_sec * kNanoseconds + info.st_mtim.tv_nsec,
          info.st_ctim.tv_sec * kNanoseconds + info.st_ctim.tv_nsec};
}

bool OpenFile::IsAt(const std::filesystem::path& path) {
  struct stat open {
  }, named{};
  if (::fstat(handle_, &open) != 0) Fail(errno);
  if (StatAnyLength(path, &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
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

bool IsWriteRefusal(std::error_code reason) noexcept {
  if (reason.category() != std::system_category()) return false;
  const int value = reason.value();
  return value == EACCES || value == EPERM || value == EROFS || value == ETXTBSY;
}

}  // namespace zarnik::os
