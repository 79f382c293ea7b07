#include "archive_writer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "archive_output.h"
#include "content_check.h"
#include "end_records.h"
#include "entry_content.h"
#include "format_error.h"
#include "splice_check.h"

namespace zarnik::zip {
namespace {

constexpr std::size_t kContentSize = 64 * 1024;

// How far the entries behind each changed one move: by the growth of all
// the changed ones up to it, so that any entry's new offset is one search.
class Shifts {
 public:
  void Add(std::uint64_t changed_offset, std::int64_t growth) {
    total_ += growth;
    after_.emplace_back(changed_offset, total_);
  }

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

// Writes one changed entry, its local header, data and descriptor.
RewrittenData WriteChangedEntry(platform::OpenFile& source, const ArchiveEntry& entry, ByteChange change,
                                ArchiveOutput& out) {
  const std::string local = ReadLocalHeader(source, entry);
  // The sizes are known only once the data is written: a header of the same
  // length goes first and the true one over it afterwards.
  const std::uint64_t start = out.at();
  const std::string placeholder = PatchLocalHeader(local, entry.values);
  out.Append(placeholder);
  RewrittenData data = RewriteEntryData(source, entry, change, out);
  if (entry.descriptor) out.Append(MakeDataDescriptor(*entry.descriptor, data.values));
  const std::string header = PatchLocalHeader(local, data.values);
  if (header.size() != placeholder.size()) throw FormatError("the map would need ZIP64 sizes once deflated again");
  out.Overwrite(header, start);
  return data;
}

// The end records, which hold offsets as the archive counts them, without
// the bytes in front of it.
void WriteEnd(platform::OpenFile& source, const ArchiveLayout& layout, std::uint64_t directory_at,
              std::uint64_t directory_size, ArchiveOutput& out) {
  const std::uint64_t directory_offset = directory_at - layout.front;
  if (layout.zip64_end_offset) {
    const std::uint64_t zip64_end = *layout.zip64_end_offset;
    out.CopyFrom(source, layout.DirectoryEnd(), zip64_end);
    const std::uint64_t new_zip64_end = out.at();
    out.Append(PatchZip64End(ReadExactly(source, zip64_end, kZip64EndFixedSize, "the ZIP64 end record"), directory_size,
                             directory_offset));
    out.CopyFrom(source, zip64_end + kZip64EndFixedSize, layout.Zip64LocatorOffset());
    out.Append(
        PatchZip64Locator(ReadExactly(source, layout.Zip64LocatorOffset(), kZip64LocatorSize, "the ZIP64 locator"),
                          new_zip64_end - layout.front));
  } else {
    out.CopyFrom(source, layout.DirectoryEnd(), layout.end_offset);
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

WrittenArchive WriteArchive(platform::OpenFile& source, const ArchiveContents& contents,
                            const std::vector<EntryChange>& changes, platform::OpenFile& file,
                            const WriteProgress& progress) {
  const std::vector<ArchiveEntry>& entries = contents.entries;
  std::vector<EntryChange> in_order = changes;
  std::sort(in_order.begin(), in_order.end(), [&](const EntryChange& a, const EntryChange& b) {
    return entries[a.entry].values.local_offset < entries[b.entry].values.local_offset;
  });

  // The rest of a map changed in its stream is copied unread, damage and
  // all, so every deflated map is inflated whole while the archive is written.
  std::vector<const ArchiveEntry*> deflated;
  for (const EntryChange& change : in_order) {
    if (entries[change.entry].method == kMethodDeflated) deflated.push_back(&entries[change.entry]);
  }
  WholeContentCheck content_check(source, std::move(deflated));

  ArchiveOutput out(file, progress);
  WrittenArchive written{{}, std::vector<std::optional<std::uint64_t>>(entries.size()), {}};
  std::vector<EntryValues>& after = written.entries;
  after.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) after[i] = entries[i].values;
  Shifts shifts;
  std::uint64_t read = 0;
  for (const EntryChange& change : in_order) {
    const ArchiveEntry& entry = entries[change.entry];
    try {
      out.CopyFrom(source, read, entry.values.local_offset);
      const std::uint64_t start = out.at();
      const RewrittenData data = WriteChangedEntry(source, entry, change.change, out);
      after[change.entry] = data.values;
      written.kept_content[change.entry] = data.kept_content;
      shifts.Add(entry.values.local_offset, static_cast<std::int64_t>(out.at() - start) -
                                                static_cast<std::int64_t>(entry.end - entry.values.local_offset));
    } catch (const FormatError& error) {
      throw FormatError(error, entry.name);
    }
    read = entry.end;
  }
  out.CopyFrom(source, read, contents.layout.directory_offset);

  const std::uint64_t directory_offset = out.at();
  CentralDirectory directory(source, contents.layout);
  std::string header;
  for (std::size_t i = 0; directory.Next(header); ++i) {
    after[i].local_offset = shifts.NewOffset(entries[i].values.local_offset);
    const bool same = after[i].local_offset == entries[i].values.local_offset &&
                      after[i].crc == entries[i].values.crc &&
                      after[i].compressed_size == entries[i].values.compressed_size;
    if (same) {
      out.Append(header);
    } else {
      EntryValues recorded = after[i];
      recorded.local_offset -= contents.layout.front;
      out.Append(PatchCentralHeader(header, recorded));
    }
  }
  WriteEnd(source, contents.layout, directory_offset, out.at() - directory_offset, out);
  written.damaged = content_check.Finish();
  return written;
}

void CheckWritten(platform::OpenFile& source, platform::OpenFile& written, const ArchiveContents& before,
                  const WrittenArchive& written_archive, const std::vector<EntryChange>& changes) {
  const std::vector<EntryValues>& after = written_archive.entries;
  const ArchiveContents contents = ReadArchiveContents(written);
  if (contents.entries.size() != before.entries.size()) throw FormatError("the entry count changed");
  for (std::size_t i = 0; i < after.size(); ++i) {
    const ArchiveEntry& entry = contents.entries[i];
    const EntryValues& expected = after[i];
    if (entry.name != before.entries[i].name || entry.values.crc != expected.crc ||
        entry.values.compressed_size != expected.compressed_size || entry.values.size != expected.size ||
        entry.values.local_offset != expected.local_offset) {
      throw FormatError("an entry's central directory header is not what was written", entry.name);
    }
  }
  std::vector<char> buffer(kContentSize);
  for (const EntryChange& change : changes) {
    const ArchiveEntry& entry = contents.entries[change.entry];
    if (const auto kept_content = written_archive.kept_content[change.entry]) {
      const ArchiveEntry& original = before.entries[change.entry];
      if (!SpliceDecodesRight(EntryData(source, original), original.values.compressed_size, EntryData(written, entry),
                              entry.values.compressed_size, change.change, *kept_content)) {
        throw FormatError("the map's new stream does not decode to its content with the byte changed", entry.name);
      }
      continue;
    }
    EntryContent content(written, entry.data_offset, entry.values.compressed_size, entry.method, entry.values.size);
    while (content.Read(buffer) > 0) {
    }
    content.ExpectEnd(entry.values.crc);
  }
}

}  // namespace zarnik::zip
