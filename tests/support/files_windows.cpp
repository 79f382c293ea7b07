/*
 * Resizes files and reads or writes at an offset through the Windows API. Each function opens the
 * file anew through Handle, which closes it on every way out, and At turns a 64-bit offset into
 * the form that ReadFile and WriteFile take.
 */
#include <windows.h>

#include <stdexcept>

#include "support/files.h"

namespace zarnik::test {
namespace fs = std::filesystem;
namespace {

class Handle {
 public:
  // OPEN_EXISTING makes a missing file an error. While the handle is open, others may open the
  // file only for reading.
  Handle(const fs::path& path, DWORD rights)
      : handle_(::CreateFileW(path.c_str(), rights, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) {
      throw std::runtime_error("cannot open " + path.string() + ": error " + std::to_string(::GetLastError()));
    }
  }
  ~Handle() { ::CloseHandle(handle_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Splits the offset into 32-bit halves: 0x123456789 becomes Offset 0x23456789 and OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

// The C runtime's way (fs::resize_file) writes out every zero byte.
void ResizeSparse(const fs::path& path, std::uint64_t length) {
  const Handle file(path, GENERIC_WRITE);
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(length);
  // SetEndOfFile puts the end where the file pointer stands, so the pointer has to move first.
  if (!::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get())) {
    throw std::runtime_error("cannot resize " + path.string());
  }
}

void WriteFileAt(const fs::path& path, std::uint64_t offset, std::string_view bytes) {
  const Handle file(path, GENERIC_WRITE);
  OVERLAPPED at = At(offset);
  DWORD put = 0;
  if (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, &at) || put != bytes.size()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::string ReadFileAt(const fs::path& path, std::uint64_t offset, std::size_t size) {
  const Handle file(path, GENERIC_READ);
  std::string bytes(size, '\0');
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  // A read that starts at the file's end fails with ERROR_HANDLE_EOF; that is no error here and
  // gives an empty string.
  if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(size), &got, &at) &&
      ::GetLastError() != ERROR_HANDLE_EOF) {
    throw std::runtime_error("cannot read " + path.string());
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace zarnik::test
