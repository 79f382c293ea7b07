#pragma once

// The whole content of deflated entries inflated by zlib against their
// CRC-32s, several entries at once: the check that lets a map changed in its
// stream keep the rest of its original bytes, which are copied unread.

#include <vector>

#include "engine/platform_file.h"
#include "engine/zip/archive_reader.h"

namespace zarnik::zip {

// Inflates each of `entries` whole, on as many threads as the machine runs
// at once (at most a few), never past the size its header gives. Throws the
// failure of the first entry, in the order given, that is corrupt, not the
// size its header says or not of its CRC-32 (a FormatError naming it), or
// whose data cannot be read (a FileError).
void CheckWholeContents(platform::OpenFile& file, const std::vector<const ArchiveEntry*>& entries);

}  // namespace zarnik::zip
