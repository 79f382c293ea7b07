/*
 * Resizes files and reads or writes at an offset through POSIX calls. WriteFileAt and ReadFileAt
 * each open the file anew, make one call that carries its own offset, and close it on every way
 * out through Descriptor.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/files.h"

namespace zarnik::test {
namespace fs = std::filesystem;
namespace {

class Descriptor {
 public:
  Descriptor(const fs::path& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC)) {
    // A constructor that throws gets no destructor call, so a failed descriptor is never closed.
    if (fd_ < 0) throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
  }
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void ResizeSparse(const fs::path& path, std::uint64_t length) { fs::resize_file(path, length); }

void WriteFileAt(const fs::path& path, std::uint64_t offset, std::string_view bytes) {
  // Without O_CREAT the file has to exist already.
  const Descriptor file(path, O_WRONLY);
  // A short write counts as a failure too.
  if (::pwrite(file.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::string ReadFileAt(const fs::path& path, std::uint64_t offset, std::size_t size) {
  const Descriptor file(path, O_RDONLY);
  std::string bytes(size, '\0');
  const ssize_t got = ::pread(file.get(), bytes.data(), size, static_cast<off_t>(offset));
  if (got < 0) throw std::runtime_error("cannot read " + path.string());
  // At the file's end fewer bytes come back: 10 asked for at offset 6 of an 8-byte file give 2.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

}  // namespace zarnik::test
