#pragma once

// Windows' own error codes (GetLastError) as std::error_code, described in
// the system's words (FormatMessageW) as UTF-8.

#include <system_error>

namespace zarnik {

const std::error_category& WindowsErrorCategory() noexcept;

std::error_code WindowsError(unsigned long code) noexcept;

// GetLastError() as an error code.
std::error_code LastWindowsError() noexcept;

}  // namespace zarnik
