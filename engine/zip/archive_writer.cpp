/*
 * Makes the new archive in one forward pass over the old one: the bytes before each rewritten
 * entry are copied raw, the entry is written anew, and the rest up to the central directory
 * follows. The directory comes after that, since its headers need the entries' new offsets, which
 * Shifts works out from the growth of the entries before them. WriteEnd closes with the end
 * records. CheckWritten then reads the result back and compares it with the values WriteArchive
 * returned.
 */
#include "engine/zip/archive_writer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "end_records.h"
#include "engine/zip/zip_error.h"

namespace zarnik::zip {
namespace {

// How far the entries behind each changed one move: by the growth of all
// the changed ones up to it, so that any entry's new offset is one search.
class Shifts {
 public:
  // Calls must come in ascending order of offset, as NewOffset does a binary search. Growth is
  // negative for an entry that shrinks: 10 at offset 100 and then -30 at 500 are kept as (100, 10)
  // and (500, -20).
  void Add(std::uint64_t changed_offset, std::int64_t growth) {
    total_ += growth;
    after_.emplace_back(changed_offset, total_);
  }

  // Uses the last changed entry strictly before `offset`, so an entry is not moved by its own
  // growth. With (100, 10) and (500, -20), offset 100 stays, 500 becomes 510 and 800 becomes 780.
  std::uint64_t NewOffset(std::uint64_t offset) const {
    const auto behind = std::lower_bound(after_.begin(), after_.end(), offset,
                                         [](const auto& shift, std::uint64_t at) { return shift.first < at; });
    if (behind == after_.begin()) return offset;
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(offset) + std::prev(behind)->second);
  }

 private:
  std::vector<std::pair<std::uint64_t, std::int64_t>> after_;  // by the changed entries' old offsets
  std::int64_t total_ = 0;
};

// Writes one rewritten entry, its local header, data and descriptor.
EntryValues WriteNewEntry(os::OpenFile& source, const ArchiveEntry& entry, std::size_t index,
                          const EntryDataWriter& write_data, ArchiveOutput& out) {
  const std::string local = ReadLocalHeader(source, entry);
  // The sizes are known only once the data is written: a header of the same
  // length goes first and the true one over it afterwards.
  const std::uint64_t start = out.at();
  // The old values are good enough here, as only the length of this header counts.
  const std::string placeholder = PatchLocalHeader(local, entry.values);
  out.Append(placeholder);
  const EntryValues values = write_data(index, out);
  if (entry.descriptor) out.Append(MakeDataDescriptor(*entry.descriptor, values));
  const std::string header = PatchLocalHeader(local, values);
  // A longer header would run over the data already written behind it. This happens when a new
  // size no longer fits in 32 bits and the old header has no ZIP64 field to hold it.
  if (header.size() != placeholder.size()) throw UnsupportedError::Rewriting("its new data would need ZIP64 sizes");
  out.Overwrite(header, start);
  return values;
}

// The end records, which hold offsets as the archive counts them, without
// the bytes in front of it.
void WriteEnd(os::OpenFile& source, const ArchiveLayout& layout, std::uint64_t directory_at,
              std::uint64_t directory_size, ArchiveOutput& out) {
  const std::uint64_t directory_offset = directory_at - layout.front;
  if (layout.zip64_end_offset) {
    const std::uint64_t zip64_end = *layout.zip64_end_offset;
    // Bytes between the directory and the ZIP64 record are kept, so the record's new place is
    // known only after this copy.
    out.CopyFrom(source, layout.DirectoryEnd(), zip64_end);
    const std::uint64_t new_zip64_end = out.at();
    out.Append(PatchZip64End(ReadExactly(source, zip64_end, kZip64EndFixedSize, "the ZIP64 end record"), directory_size,
                             directory_offset));
    // The record may be longer than its fixed part. What follows, up to the locator, is copied
    // raw.
    out.CopyFrom(source, zip64_end + kZip64EndFixedSize, layout.Zip64LocatorOffset());
    out.Append(
        PatchZip64Locator(ReadExactly(source, layout.Zip64LocatorOffset(), kZip64LocatorSize, "the ZIP64 locator"),
                          new_zip64_end - layout.front));
  } else {
    out.CopyFrom(source, layout.DirectoryEnd(), layout.end_offset);
    // An archive without ZIP64 records gets them once a value reaches the 32-bit mark. They go
    // directly before the end record, where a locator is looked for. PatchEndRecord saturates its
    // fields at the same limit, so the end record then sends readers to them.
    if (directory_size >= kSaturated32 || directory_offset >= kSaturated32) {
      const std::uint64_t new_zip64_end = out.at();
      out.Append(MakeZip64End(layout.entries, directory_size, directory_offset));
      out.Append(MakeZip64Locator(new_zip64_end - layout.front));
    }
  }
  out.Append(PatchEndRecord(ReadExactly(source, layout.end_offset, kEndRecordSize, "the end record"), directory_size,
                            directory_offset));
  out.CopyFrom(source, layout.end_offset + kEndRecordSize, layout.size);
}

}  // namespace

std::vector<EntryValues> WriteArchive(os::OpenFile& source, const ArchiveContents& contents,
                                      const std::vector<std::size_t>& rewritten, const EntryDataWriter& write_data,
                                      os::OpenFile& file, const WriteProgress& progress) {
  const std::vector<ArchiveEntry>& entries = contents.entries;
  // The copy below only moves forward, so the changed entries must be in file order, whatever
  // order the caller gave. An index given twice makes CopyFrom throw, as the second range would
  // run backwards.
  std::vector<std::size_t> in_order = rewritten;
  std::sort(in_order.begin(), in_order.end(), [&](std::size_t a, std::size_t b) {
    return entries[a].values.local_offset < entries[b].values.local_offset;
  });

  ArchiveOutput out(file, progress);
  std::vector<EntryValues> after(entries.size());
  // Entries that are not rewritten keep these values. The local_offset of every entry is set again
  // in the directory loop, so the one write_data returns does not count.
  for (std::size_t i = 0; i < entries.size(); ++i) after[i] = entries[i].values;
  Shifts shifts;
  std::uint64_t read = 0;
  for (const std::size_t index : in_order) {
    const ArchiveEntry& entry = entries[index];
    try {
      out.CopyFrom(source, read, entry.values.local_offset);
      const std::uint64_t start = out.at();
      after[index] = WriteNewEntry(source, entry, index, write_data, out);
      // Growth covers the whole entry, header and descriptor included: one that took 1000 bytes
      // and now takes 1020 moves everything behind it by 20.
      shifts.Add(entry.values.local_offset, static_cast<std::int64_t>(out.at() - start) -
                                                static_cast<std::int64_t>(entry.end - entry.values.local_offset));
    } catch (const FormatError& error) {
      throw FormatError(error, entry.name);
    } catch (const UnsupportedError& error) {
      throw UnsupportedError(error, entry.name);
    }
    // `read` is the first old byte not yet dealt with. Moving it to the entry's end skips the old
    // header, data and descriptor.
    read = entry.end;
  }
  out.CopyFrom(source, read, contents.layout.directory_offset);

  const std::uint64_t directory_offset = out.at();
  CentralDirectory directory(source, contents.layout);
  std::string header;
  // ReadArchiveContents walked the same directory in the same order, so the header read in round i
  // belongs to entries[i].
  for (std::size_t i = 0; directory.Next(header); ++i) {
    after[i].local_offset = shifts.NewOffset(entries[i].values.local_offset);
    const bool same = after[i].local_offset == entries[i].values.local_offset &&
                      after[i].crc == entries[i].values.crc &&
                      after[i].compressed_size == entries[i].values.compressed_size;
    if (same) {
      out.Append(header);
    } else {
      // A copy is patched because `after` must keep offsets in the file, which CheckWritten
      // compares, while the header holds them without the bytes in front of the archive.
      EntryValues recorded = after[i];
      recorded.local_offset -= contents.layout.front;
      out.Append(PatchCentralHeader(header, recorded));
    }
  }
  // The directory's size is measured, not taken from the old layout, as a header grows when its
  // entry's offset first needs a ZIP64 field.
  WriteEnd(source, contents.layout, directory_offset, out.at() - directory_offset, out);
  return after;
}

ArchiveContents CheckWritten(os::OpenFile& written, const ArchiveContents& before,
                             const std::vector<EntryValues>& after) {
  // A FormatError here is about the archive just written, not the source, so it goes on as a
  // CheckError with the same reason and entry.
  const ArchiveContents contents = [&] {
    try {
      return ReadArchiveContents(written);
    } catch (const FormatError& error) {
      throw CheckError(error.reason(), error.entry());
    }
  }();
  if (contents.entries.size() != before.entries.size()) throw CheckError("the entry count changed");
  // `after` must have one element for each entry of `before`, in directory order, as WriteArchive
  // returns it. The same index is used in all three lists.
  for (std::size_t i = 0; i < after.size(); ++i) {
    const ArchiveEntry& entry = contents.entries[i];
    const EntryValues& expected = after[i];
    if (entry.name != before.entries[i].name || entry.values.crc != expected.crc ||
        entry.values.compressed_size != expected.compressed_size || entry.values.size != expected.size ||
        entry.values.local_offset != expected.local_offset) {
      throw CheckError("an entry's central directory header is not what was written", entry.name);
    }
  }
  return contents;
}

}  // namespace zarnik::zip
