/*
 * Carries Windows error codes in std::error_code, under a category that takes its messages from
 * the system and maps some codes to portable conditions. LastWindowsError reads the calling
 * thread's last error, so it has to come right after the failed call, before another Windows call
 * can overwrite it.
 */
#include "engine/os/windows_error.h"

#include <windows.h>

#include <string>

#include "engine/os/wide_text_windows.h"

namespace zarnik::os {
namespace {

class WindowsErrorCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }

  std::string message(int value) const override {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer, so it is freed with LocalFree. IGNORE_INSERTS leaves marks such as %1 alone, as no
    // arguments are given for them.
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(value), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Unsigned again, so that 0x80070005 reads 2147942405 and not a negative number.
    if (length == 0) return "Windows error " + std::to_string(static_cast<DWORD>(value));
    std::string message = Narrow({text, length});
    ::LocalFree(text);
    // The system's texts end in a line break.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
      message.pop_back();
    }
    return message;
  }

  // The portable meaning of the codes that callers and tests ask about.
  std::error_condition default_error_condition(int value) const noexcept override {
    // Comparing an error code with a std::errc value comes through here. An unlisted code stays in
    // this category and so equals no std::errc value.
    switch (value) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_NET_NAME: return std::errc::no_such_file_or_directory;
      case ERROR_ACCESS_DENIED:
      case ERROR_WRITE_PROTECT: return std::errc::permission_denied;
      case ERROR_NOT_ENOUGH_MEMORY:
      case ERROR_OUTOFMEMORY: return std::errc::not_enough_memory;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL: return std::errc::no_space_on_device;
      case ERROR_FILENAME_EXCED_RANGE: return std::errc::filename_too_long;
      case kErrorDirectoryNotSupported: return std::errc::is_a_directory;
      default: return {value, *this};
    }
  }
};

}  // namespace

const std::error_category& WindowsErrorCategory() noexcept {
  // Categories are compared by address, so there must be just one instance.
  static const WindowsErrorCategoryImpl category;
  return category;
}

std::error_code WindowsError(unsigned long code) noexcept { return {static_cast<int>(code), WindowsErrorCategory()}; }

std::error_code LastWindowsError() noexcept { return WindowsError(::GetLastError()); }

}  // namespace zarnik::os
