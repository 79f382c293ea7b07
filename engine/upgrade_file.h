#pragma once

#include <filesystem>

#include "engine/signature.h"

namespace zarnik {

enum class UpgradeOutcome { Upgraded, Unchanged };

struct UpgradeReport {
  UpgradeOutcome outcome;
  MapSignature found;  // what the file was before the call
};

// Turns a file that begins with OldSignature into one that begins with
// NewSignature by rewriting its version byte in place; any other file is left
// alone and not written to. Only the first bytes are read and at most one
// byte is written, whatever the file's size. The file is held under an
// exclusive lock from the read to the write, and the written byte is on
// stable storage before Upgraded is returned.
//
// Throws FileError when the path names no regular file or the file cannot be
// opened for writing, read, written, flushed or closed; a missing file is
// never created.
UpgradeOutcome UpgradeFile(const std::filesystem::path& path);

// UpgradeFile, also telling what the file was.
UpgradeReport UpgradeMapFile(const std::filesystem::path& path);

// What the file is, read without opening it for writing.
MapSignature ReadMapSignature(const std::filesystem::path& path);

}  // namespace zarnik
