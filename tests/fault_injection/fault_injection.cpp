// Preloaded into zarnik-cli by the tests to make the file calls on one file
// fail or slow down, the way a full or failing disk or a busy machine would.
//
//   ZARNIK_FAULT_TARGET  part of the path of the file to act on
//   ZARNIK_FAULT_CALL    write, fsync or close: that call fails...
//   ZARNIK_FAULT_ERRNO   ...with this errno value
//   ZARNIK_READ_DELAY_MS a read of the file sleeps this long after reading

#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

bool IsTarget(int fd) {
  const std::string_view target = Setting("ZARNIK_FAULT_TARGET");
  if (target.empty()) return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  return length > 0 && std::string_view(path, static_cast<std::size_t>(length)).find(target) != std::string_view::npos;
}

// True when `call` on `fd` is to fail; errno is then set.
bool Injected(std::string_view call, int fd) {
  if (Setting("ZARNIK_FAULT_CALL") != call || !IsTarget(fd)) return false;
  errno = std::atoi(std::string(Setting("ZARNIK_FAULT_ERRNO")).c_str());
  return true;
}

void DelayRead(int fd) {
  const std::string_view delay = Setting("ZARNIK_READ_DELAY_MS");
  if (!delay.empty() && IsTarget(fd)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(std::string(delay).c_str())));
  }
}

}  // namespace

extern "C" {

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  if (Injected("write", fd)) return -1;
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return next(fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) { return pwrite64(fd, buffer, count, offset); }

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  static const auto next = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  const ssize_t got = next(fd, buffer, count, offset);
  DelayRead(fd);
  return got;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) { return pread64(fd, buffer, count, offset); }

int fsync(int fd) {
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

}  // extern "C"
