#pragma once

// The write side of an archive: a new archive made from an old one, every
// byte copied as it is but the data of the entries that change and the
// headers and end records that say where things are.

#include <cstddef>
#include <vector>

#include "engine/platform_file.h"
#include "engine/zip/archive_reader.h"
#include "engine/zip/entry_rewrite.h"

namespace zarnik::zip {

struct EntryChange {
  std::size_t entry;  // its index in ArchiveContents::entries
  ByteChange change;
};

// Writes the new archive to `out` from its start: the entries of `changes`
// with their data rewritten (RewriteEntryData) and their headers and
// descriptors patched to match, every other entry, gap and comment copied
// raw, the central directory and end records patched for the entries'
// new offsets. Returns what each entry's central directory header now holds,
// in directory order. Throws FormatError naming the entry to blame.
std::vector<EntryValues> WriteArchive(platform::OpenFile& source, const ArchiveContents& contents,
                                      const std::vector<EntryChange>& changes, platform::OpenFile& out);

// Reads the new archive back, through the handle it was written by (on
// Windows no second one can be opened): every entry as ReadArchiveContents
// checks them, each with the name it had and the values WriteArchive gave
// it, and the whole content of each changed entry against its CRC-32.
// Throws FormatError.
void CheckWritten(platform::OpenFile& written, const ArchiveContents& before, const std::vector<EntryValues>& after,
                  const std::vector<EntryChange>& changes);

}  // namespace zarnik::zip
