/*
 * Finds where the parts of a ZIP archive lie and walks its central directory. ReadArchiveLayout
 * works backwards from the end of the file: the end record, then a ZIP64 locator and record if
 * there are any, then the directory's bounds, each checked before it is relied on.
 * CentralDirectory starts at the offset that layout gives, and Next is called until it returns
 * false, which is when the directory's length is checked against its entry count.
 */
#include "engine/zip/archive_layout.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "end_records.h"
#include "engine/zip/entry_headers.h"
#include "engine/zip/zip_error.h"

namespace zarnik::zip {

// A short read becomes a FormatError naming `what`, so callers can use the bytes without checking
// their number.
std::string ReadExactly(os::OpenFile& file, std::uint64_t offset, std::size_t size, const char* what) {
  std::string bytes(size, '\0');
  if (file.ReadAt(bytes, offset) != size) throw FormatError(std::string(what) + " runs past the end of the file");
  return bytes;
}

namespace {

constexpr std::string_view kCentralSignature = "PK\x01\x02";

// Whether the central directory, of `layout.entries` headers, can begin at
// `offset`.
bool StartsDirectory(os::OpenFile& file, const ArchiveLayout& layout, std::uint64_t offset) {
  // An empty directory has no header to look for, so any offset will do.
  if (layout.entries == 0) return true;
  std::string bytes(kCentralSignature.size(), '\0');
  return file.ReadAt(bytes, offset) == bytes.size() && bytes == kCentralSignature;
}

}  // namespace

// Meaningful only where a locator was found, which also ensures that the subtraction does not
// wrap.
std::uint64_t ArchiveLayout::Zip64LocatorOffset() const { return end_offset - kZip64LocatorSize; }

ArchiveLayout ReadArchiveLayout(os::OpenFile& file, std::uint64_t size) {
  // A file smaller than kMaxTailSize is read whole, and the offset below is then 0.
  const std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxTailSize));
  const std::string tail = ReadExactly(file, size - tail_size, tail_size, "the end of the archive");
  const EndRecord end = FindEndRecord(tail, size);
  ArchiveLayout layout{size,
                       end.entries,
                       end.directory_offset,
                       end.directory_size,
                       end.offset,
                       std::nullopt,
                       0,
                       0,
                       size - (end.offset + kEndRecordSize + end.comment_size)};

  // The end record's offset counts from the start of the file; here it becomes an index into
  // `tail`.
  const std::size_t end_in_tail = static_cast<std::size_t>(end.offset - (size - tail_size));
  std::optional<Zip64Locator> locator;
  if (end_in_tail >= kZip64LocatorSize) {
    locator = ParseZip64Locator(std::string_view(tail).substr(end_in_tail - kZip64LocatorSize, kZip64LocatorSize));
  }
  if (locator) {
    if (locator->end_disk != 0 || locator->disks > 1)
      throw UnsupportedError::Reading("it is split over several disks (files)");
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (layout.Zip64LocatorOffset() < kZip64EndFixedSize ||
        locator->end_offset > layout.Zip64LocatorOffset() - kZip64EndFixedSize) {
      throw FormatError("the ZIP64 end record lies outside the archive");
    }
    const Zip64End zip64 =
        ParseZip64End(ReadExactly(file, locator->end_offset, kZip64EndFixedSize, "the ZIP64 end record"));
    if (zip64.record_size > layout.Zip64LocatorOffset() - locator->end_offset) {
      throw FormatError("the ZIP64 end record overlaps its locator");
    }
    if (zip64.disk != 0 || zip64.directory_disk != 0)
      throw UnsupportedError::Reading("it is split over several disks (files)");
    // The ZIP64 values replace all three of the end record's, not only those that were too large
    // for it.
    layout.entries = zip64.entries;
    layout.directory_offset = zip64.directory_offset;
    layout.directory_size = zip64.directory_size;
    layout.zip64_end_offset = locator->end_offset;
    layout.zip64_end_size = zip64.record_size;
  } else if (end.NeedsZip64()) {
    throw FormatError("the end record asks for a ZIP64 end record that is not there");
  } else if (end.disk != 0 || end.directory_disk != 0 || end.entries_on_disk != end.entries) {
    throw UnsupportedError::Reading("it is split over several disks (files)");
  }

  const std::uint64_t directory_limit = layout.zip64_end_offset.value_or(layout.end_offset);
  // Compared by subtraction, since offset plus size could overflow. With a limit of 1000, an
  // offset of 900 and a size of 200, 200 is more than the 100 left, and the archive is refused.
  if (layout.directory_offset > directory_limit || layout.directory_size > directory_limit - layout.directory_offset) {
    throw FormatError("the central directory lies outside the archive");
  }
  // The directory runs up to the end records. Where it seems to end before
  // them, the archive may lie behind other bytes, which its offsets do not
  // count, as other readers find: then a directory header starts as far in
  // as the gap is long. Anything else between them is bytes no reader
  // expects there.
  if (layout.DirectoryEnd() != directory_limit) {
    const std::uint64_t gap = directory_limit - layout.DirectoryEnd();
    // With a ZIP64 record no shift is tried, and any gap is an error.
    if (layout.zip64_end_offset || !StartsDirectory(file, layout, layout.directory_offset + gap)) {
      throw FormatError("the central directory does not end where the end records begin (" + std::to_string(gap) +
                        " bytes lie between them)");
    }
    // For a directory said to be at 100 with 50 bytes and a limit of 180, the gap is 30: `front`
    // becomes 30 and the directory starts at 130, ending at the limit.
    layout.front = gap;
    layout.directory_offset += gap;
  }
  return layout;
}

CentralDirectory::CentralDirectory(os::OpenFile& file, const ArchiveLayout& layout)
    : file_(file), layout_(layout), at_(layout.directory_offset) {}

// Replaces `header` with the next whole header, its variable part included. `at_` never passes the
// directory's end, so the subtractions from `end` cannot wrap.
bool CentralDirectory::Next(std::string& header) {
  const std::uint64_t end = layout_.DirectoryEnd();
  if (read_ == layout_.entries) {
    // Bytes left over after the last counted entry mean that count and size disagree.
    if (at_ != end) throw FormatError("the central directory holds more than its entry count says");
    return false;
  }
  if (end - at_ < kCentralHeaderFixedSize) throw FormatError("the central directory holds fewer entries than it says");
  header = ReadExactly(file_, at_, kCentralHeaderFixedSize, "the central directory");
  // The fixed part tells how long the whole header is, so it has to be read first.
  const std::size_t size = CentralHeaderSize(header);
  if (end - at_ < size) throw FormatError("a central directory header runs past the directory's end");
  header += ReadExactly(file_, at_ + kCentralHeaderFixedSize, size - kCentralHeaderFixedSize, "the central directory");
  at_ += size;
  ++read_;
  return true;
}

}  // namespace zarnik::zip
