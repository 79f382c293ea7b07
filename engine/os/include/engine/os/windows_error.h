#pragma once

// Windows' own error codes (GetLastError) as std::error_code, described in
// the system's words (FormatMessageW) as UTF-8.

#include <system_error>

namespace zarnik::os {

const std::error_category& WindowsErrorCategory() noexcept;

std::error_code WindowsError(unsigned long code) noexcept;

// ERROR_DIRECTORY_NOT_SUPPORTED, "An operation is not supported on a
// directory.", which MinGW's headers lack.
inline constexpr unsigned long kErrorDirectoryNotSupported = 336;

// GetLastError() as an error code.
std::error_code LastWindowsError() noexcept;

}  // namespace zarnik::os
