#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "engine/file_error.h"
#include "engine/platform_file.h"
#include "engine/windows_error.h"
#include "engine/windows_path.h"

namespace zarnik::platform {
namespace {

using windows_path::IsDeviceName;
using windows_path::IsDevicePath;
using windows_path::LongForm;

constexpr DWORD kBusyRetryMilliseconds = 50;

// ReadFile and WriteFile take 32-bit lengths.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

OVERLAPPED AtOffset(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

OpenFile::OpenFile(std::filesystem::path path, FileAccess access)
    : path_(std::move(path)), handle_(INVALID_HANDLE_VALUE) {
  // Every reason is one of Windows' own, in the system's words. A device
  // is refused as Explorer refuses a file named CON.
  if (IsDevicePath(path_.native()) || IsDeviceName(path_)) Fail(WindowsError(ERROR_BAD_DEVICE));

  const std::wstring full = LongForm(path_);
  if (full.empty()) Fail(LastWindowsError());

  const DWORD attributes = ::GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail(LastWindowsError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) Fail(WindowsError(kErrorDirectoryNotSupported));

  // Writing opens share nothing, so that no other program reads or writes
  // the file while it is open here: the open is the lock. While another
  // program holds the file, the open is tried again for as long as a lock
  // is waited for on other systems.
  const DWORD rights = access == FileAccess::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const DWORD sharing = access == FileAccess::ReadWrite ? 0 : FILE_SHARE_READ;
  const auto give_up = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    handle_ = ::CreateFileW(full.c_str(), rights, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ != INVALID_HANDLE_VALUE) break;
    const std::error_code reason = LastWindowsError();
    if (reason.value() != ERROR_SHARING_VIOLATION && reason.value() != ERROR_LOCK_VIOLATION) Fail(reason);
    if (std::chrono::steady_clock::now() >= give_up) Fail(reason);
    ::Sleep(kBusyRetryMilliseconds);
  }

  switch (::GetFileType(handle_)) {
    case FILE_TYPE_DISK: return;
    case FILE_TYPE_CHAR: Fail(WindowsError(ERROR_BAD_DEVICE));
    case FILE_TYPE_PIPE: Fail(WindowsError(ERROR_NOT_SUPPORTED));
    default: {
      const std::error_code reason = LastWindowsError();
      Fail(reason.value() != NO_ERROR ? reason : WindowsError(ERROR_NOT_SUPPORTED));
    }
  }
}

OpenFile::~OpenFile() {
  if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
}

void OpenFile::LockExclusive() {
  // Nothing to take: a file opened for writing is opened with share mode 0,
  // which already keeps every other program out until it is closed.
}

std::uint64_t OpenFile::Size() {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle_, &size)) Fail(LastWindowsError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool OpenFile::IsAt(const std::filesystem::path&) {
  // Open without FILE_SHARE_DELETE, the file cannot be renamed or replaced
  // while it is open here.
  return true;
}

std::size_t OpenFile::ReadAt(std::span<char> buffer, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const auto wanted = static_cast<DWORD>(std::min(buffer.size() - done, kMaxTransfer));
    OVERLAPPED at = AtOffset(offset + done);
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer.data() + done, wanted, &got, &at)) {
      const std::error_code reason = LastWindowsError();
      if (reason.value() == ERROR_HANDLE_EOF) break;
      Fail(reason);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void OpenFile::WriteAt(std::span<const char> bytes, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto wanted = static_cast<DWORD>(std::min(bytes.size() - done, kMaxTransfer));
    OVERLAPPED at = AtOffset(offset + done);
    DWORD put = 0;
    if (!::WriteFile(handle_, bytes.data() + done, wanted, &put, &at)) Fail(LastWindowsError());
    if (put == 0) Fail(WindowsError(ERROR_WRITE_FAULT));
    done += put;
  }
}

void OpenFile::Flush() {
  if (!::FlushFileBuffers(handle_)) Fail(LastWindowsError());
}

void OpenFile::Close() {
  // The handle is gone even when CloseHandle reports an error.
  if (!::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) Fail(LastWindowsError());
}

void OpenFile::Fail(std::error_code reason) {
  // A failing constructor gets no destructor call, so the handle is released
  // here; nothing is done with a file after it failed anyway.
  if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  throw FileError(path_, reason);
}

bool IsWriteRefusal(std::error_code reason) noexcept {
  if (reason.category() != WindowsErrorCategory()) return false;
  const auto value = static_cast<DWORD>(reason.value());
  return value == ERROR_ACCESS_DENIED || value == ERROR_WRITE_PROTECT || value == ERROR_FILE_READ_ONLY;
}

}  // namespace zarnik::platform
