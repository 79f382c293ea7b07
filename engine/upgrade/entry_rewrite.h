#pragma once

// The data of one entry written anew with one byte of its content changed:
// the single step of a rewrite that depends on how the data is compressed.

#include <cstdint>
#include <optional>

#include "engine/deflate/byte_change.h"
#include "engine/deflate/stream_source.h"
#include "engine/deflate/stream_splice.h"
#include "engine/os/platform_file.h"
#include "engine/zip/archive_output.h"
#include "engine/zip/archive_reader.h"
#include "engine/zip/entry_headers.h"

namespace zarnik::upgrade {

struct RewrittenData {
  zip::EntryValues values;  // the new data's CRC-32 and sizes (local_offset 0)
  // For deflated data changed inside its stream: where its content decodes
  // as the original's whatever the byte holds, as far as the read-back
  // compares the two (SpliceDecodesRight). None for data written whole.
  std::optional<std::uint64_t> kept_content;
};

// Appends the data of `entry` (stored or deflated) to `out` with `change`
// made. Stored data stays stored: it is copied with the byte changed,
// checked against its CRC-32 on the way, and the new CRC-32 follows from the
// old. Deflated data is changed inside its stream (SpliceByteChange): the
// new head, then the rest of the original's bytes copied as they are, unread
// (the caller checks them: WholeContentCheck); where the splice cannot
// be made, it is inflated and deflated again at the level its flags tell.
// `spliced`, when given, is SpliceByteChange's answer for this entry and
// change, worked out before. Throws FormatError when the old data that is
// read is corrupt or not the size its header says; it is never inflated
// past that size.
RewrittenData RewriteEntryData(os::OpenFile& source, const zip::ArchiveEntry& entry, deflate::ByteChange change,
                               zip::ArchiveOutput& out, const deflate::SpliceResult* spliced);

// The entry's compressed data, as SpliceByteChange and SpliceDecodesRight
// read a stream.
deflate::StreamSource EntryData(os::OpenFile& file, const zip::ArchiveEntry& entry);

// SpliceByteChange on the deflated data of `entry`.
deflate::SpliceResult SpliceEntry(os::OpenFile& file, const zip::ArchiveEntry& entry, deflate::ByteChange change);

}  // namespace zarnik::upgrade
