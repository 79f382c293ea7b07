#pragma once

#include <filesystem>
#include <system_error>

namespace zarnik::cli {

// The form of a folder's path that a walk lists it by: on Windows the long
// form, which reaches past MAX_PATH; elsewhere the path itself.
std::filesystem::path ListablePath(const std::filesystem::path& folder);

// Whether a path names a folder, past symbolic links.
bool IsFolder(const std::filesystem::path& path);

// Whether a folder's entry is a folder in its own right: not a symbolic link
// to one and, on Windows, no junction or other reparse point either.
bool IsOwnFolder(const std::filesystem::directory_entry& entry, std::error_code& error);

// Whether a folder's entry is a regular file, past symbolic links.
bool IsFile(const std::filesystem::directory_entry& entry, std::error_code& error);

}  // namespace zarnik::cli
