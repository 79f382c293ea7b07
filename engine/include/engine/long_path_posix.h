#pragma once

// Paths of any length. The system takes at most PATH_MAX bytes in one call,
// but folders nest deeper; such a path is reached one piece at a time, each
// piece opened relative to the folder before it.

#include <sys/stat.h>

#include <filesystem>

namespace zarnik::platform {

// ::open(path, flags) for a path of any length: -1 with errno set on failure.
int OpenAnyLength(const std::filesystem::path& path, int flags);

// ::stat(path, info) for a path of any length: -1 with errno set on failure.
int StatAnyLength(const std::filesystem::path& path, struct stat* info);

}  // namespace zarnik::platform
