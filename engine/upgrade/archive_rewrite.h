#pragma once

// A pack written anew with the version byte of some of its maps changed,
// and checked: each changed map inflated whole while it is written, and the
// new archive read back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/deflate/byte_change.h"
#include "engine/os/platform_file.h"
#include "engine/zip/archive_output.h"
#include "engine/zip/archive_reader.h"
#include "engine/zip/entry_headers.h"
#include "engine/zip/zip_error.h"

namespace zarnik::upgrade {

struct EntryChange {
  std::size_t entry;  // its index in ArchiveContents::entries
  deflate::ByteChange change;
};

struct RewrittenArchive {
  std::vector<zip::EntryValues> entries;  // what each central directory header now holds, in directory order
  // Of each entry whose stream was changed in place, RewrittenData::kept_content.
  std::vector<std::optional<std::uint64_t>> kept_content;
  // The changed entries found damaged as they were read whole, each naming
  // its entry: where there is any, the new archive is not to be used.
  std::vector<zip::FormatError> damaged;
};

// Writes the new archive to `out` from its start (WriteArchive), the data of
// the entries of `changes` rewritten by RewriteEntryData, and returns once
// the whole content of every deflated entry of `changes` has also been
// checked (WholeContentCheck, while it writes; what it finds damaged is
// returned). Throws zip::FormatError or zip::UnsupportedError naming the
// entry to blame.
RewrittenArchive RewriteArchive(os::OpenFile& source, const zip::ArchiveContents& contents,
                                const std::vector<EntryChange>& changes, os::OpenFile& out,
                                const zip::WriteProgress& progress);

// Reads the new archive back as CheckWritten does and then, of each changed
// entry whose stream was changed in place, decodes the new stream with zlib
// beside the original's in `source` as far as SpliceDecodesRight goes, and
// of every other changed entry reads the whole content against its CRC-32.
// Throws zip::CheckError.
void CheckRewritten(os::OpenFile& source, os::OpenFile& written, const zip::ArchiveContents& before,
                    const RewrittenArchive& after, const std::vector<EntryChange>& changes);

}  // namespace zarnik::upgrade
