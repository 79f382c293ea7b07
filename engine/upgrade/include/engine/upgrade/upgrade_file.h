#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "engine/bsp/map_header.h"
#include "engine/os/platform_file.h"

namespace zarnik::upgrade {

enum class UpgradeOutcome { Upgraded, Unchanged };

// Turns a file that begins with OldSignature into one that begins with
// NewSignature by rewriting its version byte in place; any other file is left
// alone and not written to. Only the first bytes are read and at most one
// byte is written, whatever the file's size. The file is held under an
// exclusive lock from the read to the write, and the written byte is on
// stable storage before Upgraded is returned.
//
// Throws FileError when the path names no regular file or the file cannot be
// opened for writing, locked, read, written, flushed or closed; a missing
// file is never created.
UpgradeOutcome UpgradeFile(const std::filesystem::path& path);

enum class VersionChange {
  Upgrade,  // "IBSP." to "IBSP/", decided by the first five bytes alone
  Revert,   // "IBSP/" to "IBSP.", only for a version-47 map with 17 lumps
};

enum class ChangeMode {
  Write,
  DryRun,  // every step of Write, the open for writing and the lock included, but the write
};

enum class ChangeResult {
  Changed,        // the version byte was rewritten (in a dry run: would be)
  AlreadyDone,    // the file already has the version the change leads to
  NotApplicable,  // the file is not a map the change is for
};

// UpgradeFile, or its reverse, telling what the file was. A file that cannot
// be opened for writing only because writing is refused there (permissions,
// read-only storage, an immutable file) is looked at read-only: when it needs
// no change, that is the result; when it does, the refusal is thrown.
ChangeResult ChangeMapVersion(const os::FileLocation& map, VersionChange change, ChangeMode mode);

// What `change` would do to a map of `size` bytes that begins with `head`:
// its first kMapHeadSize bytes (for an upgrade, the first five are enough,
// and the size is not looked at), or all of it when it is shorter.
ChangeResult ExamineMap(std::span<const char> head, std::uint64_t size, VersionChange change);

// ParseMapHeader over the first kMapHeadSize bytes of the file, read
// without opening it for writing. Throws FileError as the upgrade does.
bsp::MapHeader ReadMapHeader(const os::FileLocation& map);

}  // namespace zarnik::upgrade
