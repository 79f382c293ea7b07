#pragma once

// The write side of an archive: a new archive made from an old one, every
// byte copied as it is but the data of the entries that change and the
// headers and end records that say where things are. What an entry's new
// data is, the caller decides.

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/os/platform_file.h"
#include "engine/zip/archive_output.h"
#include "engine/zip/archive_reader.h"
#include "engine/zip/entry_headers.h"

namespace zarnik::zip {

// Appends the new data of entry `entry` (its index in
// ArchiveContents::entries) to `out`, as it is to be stored, and returns its
// CRC-32 and sizes (local_offset unused).
using EntryDataWriter = std::function<EntryValues(std::size_t entry, ArchiveOutput& out)>;

// Writes the new archive to `out` from its start: the entries `rewritten`
// with their data from `write_data` and their headers and descriptors
// patched to match, every other entry, gap and comment copied raw, the
// central directory and end records patched for the entries' new offsets.
// Returns what each central directory header now holds, in directory order.
// Throws FormatError or UnsupportedError naming the entry to blame.
std::vector<EntryValues> WriteArchive(os::OpenFile& source, const ArchiveContents& contents,
                                      const std::vector<std::size_t>& rewritten, const EntryDataWriter& write_data,
                                      os::OpenFile& out, const WriteProgress& progress);

// Reads the new archive back, through the handle it was written by (on
// Windows no second one can be opened): every entry as ReadArchiveContents
// checks them, each with the name it had before and the values `after` that
// WriteArchive gave it. Returns the entries as read back; throws CheckError.
ArchiveContents CheckWritten(os::OpenFile& written, const ArchiveContents& before,
                             const std::vector<EntryValues>& after);

}  // namespace zarnik::zip
