#pragma once

// Paths of any length. The system takes at most PATH_MAX bytes in one call,
// but folders nest deeper; such a path is reached one piece at a time, each
// piece opened relative to the folder before it.

#include <sys/stat.h>

#include <filesystem>

namespace zarnik::os {

// ::open(path, flags) for a path of any length: -1 with errno set on failure.
int OpenAnyLength(const std::filesystem::path& path, int flags);

// An O_PATH descriptor of `path`, which lies below the folder `root`, with
// every piece of it below `root` opened relative to the one before and none
// of them a symbolic link (`root` itself is followed as it is named): -1
// with errno set on failure, ELOOP where a piece is a link.
int OpenBelowWithoutLinks(const std::filesystem::path& root, const std::filesystem::path& path);

// ::stat(path, info) for a path of any length: -1 with errno set on failure.
int StatAnyLength(const std::filesystem::path& path, struct stat* info);

}  // namespace zarnik::os
