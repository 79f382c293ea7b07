/*
 * Reads an archive's central directory and checks each entry against its local header, data and
 * data descriptor. ReadArchiveContents takes the directory in order, and ReadEntry turns each
 * header into an ArchiveEntry that spans the file from its local_offset to its end. CheckApart
 * then refuses spans that overlap, which needs them all and so comes last. ReadLocalHeader fetches
 * a header again later, within the bounds found the first time.
 */
#include "engine/zip/archive_reader.h"

#include <algorithm>

#include "engine/zip/zip_error.h"

namespace zarnik::zip {
namespace {

// Most local headers are whole in this much, read in one call.
constexpr std::size_t kLocalHeaderRead = 512;

std::string LocalHeaderAt(os::OpenFile& file, std::uint64_t offset, std::uint64_t limit) {
  // The order of the two tests matters: limit - offset is unsigned and would wrap to a huge number
  // if offset were past the limit.
  if (offset > limit || limit - offset < kLocalHeaderFixedSize) {
    throw FormatError("its local header lies outside the entries' area");
  }
  std::string header(static_cast<std::size_t>(std::min<std::uint64_t>(limit - offset, kLocalHeaderRead)), '\0');
  // The string is cut to the bytes that were really read, so the size checks below do not count
  // the zeros it was filled with.
  header.resize(file.ReadAt(header, offset));
  if (header.size() < kLocalHeaderFixedSize) throw FormatError("its local header runs past the end of the file");
  const std::size_t size = LocalHeaderSize(header);
  if (size > limit - offset) throw FormatError("its local header runs into the central directory");
  if (size <= header.size()) {
    header.resize(size);
  } else {
    // A long name or extra field can take the header past the first read. Of a 700-byte header,
    // 512 bytes are here already and the last 188 are read now.
    header += ReadExactly(file, offset + header.size(), size - header.size(), "its local header");
  }
  return header;
}

// A value the local header holds as the central directory does, or, where
// a data descriptor follows, as zero.
bool Agrees(std::uint64_t local, std::uint64_t central, bool descriptor) {
  return local == central || (descriptor && local == 0);
}

ArchiveEntry ReadEntry(os::OpenFile& file, const CentralHeader& central, const ArchiveLayout& layout) {
  const std::uint64_t limit = layout.directory_offset;
  // The directory counts offsets from the archive's own start. Adding the bytes in front of it
  // gives an offset in the file, which is what ArchiveEntry holds.
  const std::uint64_t local_offset = central.local_offset + layout.front;
  // The data offset, descriptor and end stay empty here, as they depend on the length of the local
  // header, which is read next.
  ArchiveEntry entry{std::string(central.name),
                     central.method,
                     central.flags,
                     central.unix_mode,
                     {central.crc, central.compressed_size, central.size, local_offset},
                     0,
                     std::nullopt,
                     0};
  const std::string header = LocalHeaderAt(file, local_offset, limit);
  const LocalHeader local = ParseLocalHeader(header);
  if (local.name != central.name) throw FormatError("its local header names another entry");
  if (local.method != central.method) {
    throw FormatError("its local header and its central directory header disagree on the method");
  }
  if (local.flags != central.flags) {
    throw FormatError("its local header and its central directory header disagree on the flags");
  }
  const bool descriptor = (local.flags & kFlagDataDescriptor) != 0;
  if (!Agrees(local.crc, central.crc, descriptor) ||
      !Agrees(local.compressed_size, central.compressed_size, descriptor) ||
      !Agrees(local.size, central.size, descriptor)) {
    throw FormatError("its local header and its central directory header disagree on the CRC-32 or sizes");
  }
  entry.data_offset = local_offset + header.size();
  // The compressed size is held against the room left, not added to the offset first, so a size
  // near the 64-bit limit cannot wrap past the check.
  if (entry.data_offset > limit || central.compressed_size > limit - entry.data_offset) {
    throw FormatError("its data runs past the start of the central directory");
  }
  entry.end = entry.data_offset + central.compressed_size;
  if (descriptor) {
    // The read stops at the directory, so it may be shorter than the longest descriptor. It may
    // also take in bytes behind a short one, which is why the end moves by the descriptor's own
    // Size() and not by `room`.
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(limit - entry.end, kMaxDataDescriptorSize));
    entry.descriptor =
        ParseDataDescriptor(ReadExactly(file, entry.end, room, "its data descriptor"), local.zip64, entry.values);
    entry.end += entry.descriptor->Size();
  }
  return entry;
}

// No entry may begin inside another: each byte of the entries' area belongs
// to at most one, or a rewrite that moves one would corrupt the other.
void CheckApart(const std::vector<ArchiveEntry>& entries) {
  std::vector<const ArchiveEntry*> by_offset;
  by_offset.reserve(entries.size());
  for (const ArchiveEntry& entry : entries) by_offset.push_back(&entry);
  std::sort(by_offset.begin(), by_offset.end(), [](const ArchiveEntry* a, const ArchiveEntry* b) {
    return a->values.local_offset < b->values.local_offset;
  });
  // In offset order it is enough to compare neighbours: once each entry starts at or behind the
  // end of the one before, no two can overlap. Spans of 0 to 100 and 80 to 150 fail, as 80 < 100.
  for (std::size_t i = 1; i < by_offset.size(); ++i) {
    const ArchiveEntry& before = *by_offset[i - 1];
    const ArchiveEntry& entry = *by_offset[i];
    if (entry.values.local_offset == before.values.local_offset) {
      throw FormatError("another central directory entry shares its local header", entry.name);
    }
    if (entry.values.local_offset < before.end) {
      throw FormatError("its local header lies inside another entry's data", entry.name);
    }
  }
}

}  // namespace

ArchiveContents ReadArchiveContents(os::OpenFile& file) {
  ArchiveContents contents{ReadArchiveLayout(file, file.Size()), {}};
  CentralDirectory directory(file, contents.layout);
  std::string header;
  while (directory.Next(header)) {
    const CentralHeader central = ParseCentralHeader(header);
    try {
      contents.entries.push_back(ReadEntry(file, central, contents.layout));
    } catch (const FormatError& error) {
      // An error that already names an entry goes on unchanged. The checks in ReadEntry give only
      // a reason, so the name is added here.
      if (!error.entry().empty()) throw;
      throw FormatError(error, std::string(central.name));
    }
  }
  CheckApart(contents.entries);
  return contents;
}

std::string ReadLocalHeader(os::OpenFile& file, const ArchiveEntry& entry) {
  // With data_offset as the limit, the header cannot run into the entry's data, even if its length
  // fields no longer read as they did before.
  return LocalHeaderAt(file, entry.values.local_offset, entry.data_offset);
}

}  // namespace zarnik::zip
