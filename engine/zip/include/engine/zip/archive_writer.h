#pragma once

// The write side of an archive: a new archive made from an old one, every
// byte copied as it is but the data of the entries that change and the
// headers and end records that say where things are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive_output.h"
#include "archive_reader.h"
#include "engine/platform_file.h"
#include "entry_rewrite.h"
#include "format_error.h"

namespace zarnik::zip {

struct EntryChange {
  std::size_t entry;  // its index in ArchiveContents::entries
  ByteChange change;
};

struct WrittenArchive {
  std::vector<EntryValues> entries;  // what each central directory header now holds, in directory order
  // Of each entry whose stream was changed in place, RewrittenData::kept_content.
  std::vector<std::optional<std::uint64_t>> kept_content;
  // The changed entries found damaged as they were read whole, each naming
  // its entry: where there is any, the new archive is not to be used.
  std::vector<FormatError> damaged;
};

// Writes the new archive to `out` from its start, and returns once the whole
// content of every deflated entry of `changes` has also been checked
// (WholeContentCheck, while it writes; what it finds damaged is returned): the entries of `changes` with their
// data rewritten (RewriteEntryData) and their headers and
// descriptors patched to match, every other entry, gap and comment copied
// raw, the central directory and end records patched for the entries'
// new offsets. Throws FormatError naming the entry to blame.
WrittenArchive WriteArchive(platform::OpenFile& source, const ArchiveContents& contents,
                            const std::vector<EntryChange>& changes, platform::OpenFile& out,
                            const WriteProgress& progress);

// Reads the new archive back, through the handle it was written by (on
// Windows no second one can be opened): every entry as ReadArchiveContents
// checks them, each with the name it had and the values WriteArchive gave
// it; of each changed entry whose stream was changed in place, the new
// stream decoded by zlib beside the original's in `source` as far as
// SpliceDecodesRight goes, and of every other changed entry the whole
// content against its CRC-32. Throws FormatError.
void CheckWritten(platform::OpenFile& source, platform::OpenFile& written, const ArchiveContents& before,
                  const WrittenArchive& after, const std::vector<EntryChange>& changes);

}  // namespace zarnik::zip
