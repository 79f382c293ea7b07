// Preloaded into zarnik-cli by the tests to make the file calls on one file
// fail or slow down, the way a full or failing disk or a busy machine would.
//
//   ZARNIK_FAULT_TARGET  part of the path of the file to act on
//   ZARNIK_FAULT_CALL    write, fsync, close or rename: that call fails
//                        (a write also where the kernel copies into the
//                        file); copy_file_range: the kernel refuses to copy
//                        into the file...
//   ZARNIK_FAULT_ERRNO   ...with this errno value
//   ZARNIK_READ_DELAY_MS a read of the file sleeps this long after reading
//   ZARNIK_MADE_DELAY_MS an open that makes the file (O_CREAT | O_EXCL)
//                        sleeps this long once it is made
//   ZARNIK_DEVICE_LOG    every device opened for reading or writing is
//                        named in this file, one line each
//   ZARNIK_STOP_AT       the program stops itself (SIGSTOP) once, the first
//                        time it comes to this step on a file whose path
//                        holds ZARNIK_STOP_TARGET, so that a test can change
//                        the files under it, as another program racing it
//                        would, and let it go on (SIGCONT): opening and
//                        opened (before and after an open), made (after an
//                        open that makes the file), read (before a read),
//                        fsync (before a flush), write (before a write at
//                        an offset), rename and renamed (before and after a
//                        rename), unlink and unlinked (before and after a
//                        name is removed relative to a folder's descriptor)
//   ZARNIK_STOP_SKIP     ...not the first time but after passing that step
//                        on such a file this many times, so that a test can
//                        stop at each write or flush of a run in turn

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

std::string_view Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : value;
}

bool IsTargetPath(std::string_view path) {
  const std::string_view target = Setting("ZARNIK_FAULT_TARGET");
  return !target.empty() && path.find(target) != std::string_view::npos;
}

// The path an open descriptor's file has now; empty when it has none.
std::string PathOf(int fd) {
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

bool IsTarget(int fd) {
  const std::string path = PathOf(fd);
  return !path.empty() && IsTargetPath(path);
}

// True when `call` on a target is to fail; errno is then set.
bool Injected(std::string_view call, bool on_target) {
  if (Setting("ZARNIK_FAULT_CALL") != call || !on_target) return false;
  errno = std::atoi(std::string(Setting("ZARNIK_FAULT_ERRNO")).c_str());
  return true;
}

bool Injected(std::string_view call, int fd) { return Injected(call, IsTarget(fd)); }

void DelayRead(int fd) {
  const std::string_view delay = Setting("ZARNIK_READ_DELAY_MS");
  if (!delay.empty() && IsTarget(fd)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(std::string(delay).c_str())));
  }
}

int DelayMade(int fd, const char* path, int flags) {
  const std::string_view delay = Setting("ZARNIK_MADE_DELAY_MS");
  const int made = O_CREAT | O_EXCL;
  if (fd >= 0 && !delay.empty() && (flags & made) == made && IsTargetPath(path)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(std::string(delay).c_str())));
  }
  return fd;
}

// Stops the program the first time it comes to `step` on a path that holds
// the stop's target.
void StopAt(std::string_view step, std::string_view path) {
  static bool stopped = false;
  static int passed = 0;
  const std::string_view target = Setting("ZARNIK_STOP_TARGET");
  if (stopped || Setting("ZARNIK_STOP_AT") != step || target.empty() || path.find(target) == std::string_view::npos) {
    return;
  }
  if (passed++ < std::atoi(std::string(Setting("ZARNIK_STOP_SKIP")).c_str())) return;
  stopped = true;
  const int saved = errno;
  ::raise(SIGSTOP);
  errno = saved;
}

// The stops around an open: `path` is what the caller named, relative to
// its folder's descriptor or not.
int StopAroundOpen(int fd, const char* path, int flags) {
  if (fd >= 0) {
    StopAt("opened", path);
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) StopAt("made", path);
  }
  return fd;
}

// Notes an open that reached a device; O_PATH opens touch no device.
int NoteDevice(int fd, const char* path, int flags) {
  const std::string_view log = Setting("ZARNIK_DEVICE_LOG");
  struct stat info {};
  if (fd < 0 || log.empty() || (flags & O_PATH) != 0 || ::fstat(fd, &info) != 0) return fd;
  if (!S_ISCHR(info.st_mode) && !S_ISBLK(info.st_mode)) return fd;
  const int saved = errno;
  static const auto open_next = Next<int (*)(const char*, int, ...)>("open64");
  const int out = open_next(std::string(log).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  const std::string line = std::string(path) + "\n";
  if (out >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(out, line.data(), line.size());
    static const auto close_next = Next<int (*)(int)>("close");
    close_next(out);
  }
  errno = saved;
  return fd;
}

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
}

}  // namespace

extern "C" {

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  static const auto next = Next<int (*)(const char*, int, ...)>("open64");
  StopAt("opening", path);
  return StopAroundOpen(NoteDevice(next(path, flags, mode), path, flags), path, flags);
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return open64(path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
  StopAt("opening", path);
  return StopAroundOpen(NoteDevice(DelayMade(next(folder, path, flags, mode), path, flags), path, flags), path, flags);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return openat64(folder, path, flags, mode);
}

// What fortified builds call instead of open and openat.
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __open_2(const char* path, int flags) { return open64(path, flags); }
int __openat64_2(int folder, const char* path, int flags) { return openat64(folder, path, flags); }
int __openat_2(int folder, const char* path, int flags) { return openat64(folder, path, flags); }

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  if (!Setting("ZARNIK_STOP_AT").empty()) StopAt("write", PathOf(fd));
  if (Injected("write", fd)) return -1;
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return next(fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) { return pwrite64(fd, buffer, count, offset); }

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  if (!Setting("ZARNIK_STOP_AT").empty()) StopAt("read", PathOf(fd));
  const ssize_t got = next(fd, buffer, count, offset);
  DelayRead(fd);
  return got;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) { return pread64(fd, buffer, count, offset); }

ssize_t copy_file_range(int in, loff_t* in_offset, int out, loff_t* out_offset, size_t count, unsigned flags) {
  if (Injected("write", out) || Injected("copy_file_range", out)) return -1;
  static const auto next = Next<ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned)>("copy_file_range");
  return next(in, in_offset, out, out_offset, count, flags);
}

int fsync(int fd) {
  if (!Setting("ZARNIK_STOP_AT").empty()) StopAt("fsync", PathOf(fd));
  if (Injected("fsync", fd)) return -1;
  static const auto next = Next<int (*)(int)>("fsync");
  return next(fd);
}

int close(int fd) {
  // As on Linux, the descriptor is released even when close reports an error.
  const bool fail = Injected("close", fd);
  const int injected = errno;
  static const auto next = Next<int (*)(int)>("close");
  const int result = next(fd);
  if (!fail) return result;
  errno = injected;
  return -1;
}

int rename(const char* from, const char* to) {
  if (Injected("rename", IsTargetPath(from) || IsTargetPath(to))) return -1;
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  StopAt("rename", from);
  const int result = next(from, to);
  StopAt("renamed", from);
  return result;
}

// The same for names relative to a folder's descriptor.
int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  if (Injected("rename", IsTargetPath(from) || IsTargetPath(to))) return -1;
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  StopAt("rename", from);
  const int result = next(from_folder, from, to_folder, to);
  StopAt("renamed", from);
  return result;
}

// The path is the folder's with the name added, so that a target can name
// both.
int unlinkat(int folder, const char* name, int flags) {
  static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
  const std::string path = Setting("ZARNIK_STOP_AT").empty() ? std::string() : PathOf(folder) + "/" + name;
  StopAt("unlink", path);
  const int result = next(folder, name, flags);
  StopAt("unlinked", path);
  return result;
}

}  // extern "C"
