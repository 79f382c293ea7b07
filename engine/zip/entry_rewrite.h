#pragma once

// The data of one entry written anew with one byte of its content changed:
// the single step of a rewrite that depends on how the data is compressed.

#include <cstdint>

#include "engine/platform_file.h"
#include "engine/zip/archive_output.h"
#include "engine/zip/archive_reader.h"
#include "engine/zip/entry_headers.h"

namespace zarnik::zip {

struct ByteChange {
  std::uint64_t offset;  // in the entry's content
  char byte;
};

// Appends the data of `entry` (stored or deflated) to `out` with `change`
// made: stored data stays stored, deflated data is inflated and deflated
// again at the level its flags tell. Returns the new data's CRC-32 and
// sizes (local_offset 0). Throws FormatError when the old data is corrupt
// or not the size its header says; it is never inflated past that size.
EntryValues RewriteEntryData(platform::OpenFile& source, const ArchiveEntry& entry, ByteChange change,
                             ArchiveOutput& out);

}  // namespace zarnik::zip
