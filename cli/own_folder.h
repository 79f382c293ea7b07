#pragma once

#include <filesystem>
#include <system_error>

namespace zarnik::cli {

// Whether a folder's entry is a folder in its own right: not a symbolic link
// to one and, on Windows, no junction or other reparse point either.
bool IsOwnFolder(const std::filesystem::directory_entry& entry, std::error_code& error);

}  // namespace zarnik::cli
