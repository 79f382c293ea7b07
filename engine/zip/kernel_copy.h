#pragma once

#include <cstdint>

#include "engine/os/platform_file.h"

namespace zarnik::zip {

// Copies up to `count` bytes of `source` from `from` into `target` at `at`
// without passing them through this program, where the system can: on
// Linux by copy_file_range, which lets the kernel copy and file systems with
// reflinks share the blocks. Returns how many bytes it copied: fewer than
// `count` where the source ends first, or where the system refuses such a
// copy (files on two file systems, a kernel or file system without it; and
// always on Windows), and the caller copies the rest through memory. Throws
// FileError, naming `target`, for any other failure.
std::uint64_t CopyInKernel(os::OpenFile& source, std::uint64_t from, os::OpenFile& target, std::uint64_t at,
                           std::uint64_t count);

}  // namespace zarnik::zip
