/*
 * Parses, patches and builds the records at the end of a zip archive as little-endian byte
 * strings, without touching a file. FindEndRecord picks the plain end record out of the archive's
 * tail, and the two ZIP64 parsers read the records it may defer to. The patching functions copy a
 * record and change only its sizes and offsets, so unknown or unusual bytes survive. MakeZip64End
 * and MakeZip64Locator build a matching pair for an archive that has none.
 */
#include "end_records.h"

#include "engine/zip/zip_error.h"
#include "little_endian.h"

namespace zarnik::zip {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kLocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
// Made by and needed to extract: 4.5, the version that brought ZIP64.
constexpr std::uint16_t kZip64Version = 45;

// Narrows a value for a field that held `was`. The largest value of the type is the mark that
// sends readers to the ZIP64 record, so it cannot stand for itself: in 32 bits 0xFFFFFFFE is
// stored as it is, while 0xFFFFFFFF and above become the mark.
template <typename Narrow>
Narrow Fit(std::uint64_t value, Narrow was) {
  constexpr Narrow saturated = static_cast<Narrow>(~Narrow{0});
  return was == saturated || value >= saturated ? saturated : static_cast<Narrow>(value);
}

}  // namespace

bool EndRecord::NeedsZip64() const {
  return disk == kSaturated16 || directory_disk == kSaturated16 || entries_on_disk == kSaturated16 ||
         entries == kSaturated16 || directory_size == kSaturated32 || directory_offset == kSaturated32;
}

EndRecord FindEndRecord(std::string_view tail, std::uint64_t archive_size) {
  if (tail.size() > archive_size) throw FormatError("tail larger than the archive");
  if (tail.size() < kEndRecordSize) throw FormatError("too short for an end of central directory record");
  // An archive comment may itself hold bytes that look like an end record
  // ending the file; the true one is also right behind the central directory
  // (or points to ZIP64 records).
  // Bytes may follow the record and its comment, as a tool that pads an
  // archive leaves them; other readers take the last record that agrees
  // with the directory before it, and so does this one, once no record ends
  // the file.
  std::optional<EndRecord> nearest;
  std::optional<EndRecord> followed;
  // Goes backwards from the last place where a record fits. The index is lowered inside the test
  // so that 0 is tried too: a tail of 22 bytes starts at 1 and gets one round, with `at` 0.
  for (std::size_t at = tail.size() - kEndRecordSize + 1; at-- > 0;) {
    if (LoadLittle<std::uint32_t>(tail, at) != kEndSignature) continue;
    const auto comment_size = LoadLittle<std::uint16_t>(tail, at + 20);
    // A comment that would run past the end of the file shows that these bytes are not an end
    // record, only look like its signature.
    if (at + kEndRecordSize + comment_size > tail.size()) continue;
    const bool ends_the_file = at + kEndRecordSize + comment_size == tail.size();
    // The offset is turned from a place in the tail into one in the archive: for 1000 bytes and a
    // tail of 100, `at` 78 gives 978.
    const EndRecord found{archive_size - tail.size() + at,          LoadLittle<std::uint16_t>(tail, at + 4),
                          LoadLittle<std::uint16_t>(tail, at + 6),  LoadLittle<std::uint16_t>(tail, at + 8),
                          LoadLittle<std::uint16_t>(tail, at + 10), LoadLittle<std::uint32_t>(tail, at + 12),
                          LoadLittle<std::uint32_t>(tail, at + 16), comment_size};
    // A plain record agrees if the directory ends where the record begins, as with offset 900,
    // size 78 and a record at 978. The sum is taken in 64 bits so that it cannot wrap. Where a
    // field is saturated the numbers here prove nothing, so the record passes.
    const bool agrees =
        found.NeedsZip64() || std::uint64_t{found.directory_offset} + found.directory_size == found.offset;
    if (ends_the_file && agrees) return found;
    // Bytes in front of an archive make even a good record disagree, as its offset does not count
    // them. One that ends the file is therefore kept, and preferred below to one that agrees but
    // has bytes behind it.
    if (ends_the_file && !nearest) nearest = found;
    if (!ends_the_file && agrees && !followed) followed = found;
  }
  if (nearest) return *nearest;
  if (followed) return *followed;
  throw FormatError("no end of central directory record");
}

std::optional<Zip64Locator> ParseZip64Locator(std::string_view bytes) {
  // A missing locator is no error, as it only means there are no ZIP64 records. ParseZip64End does
  // throw, since a locator has promised the record by then.
  if (bytes.size() < kZip64LocatorSize || LoadLittle<std::uint32_t>(bytes, 0) != kLocatorSignature) {
    return std::nullopt;
  }
  return Zip64Locator{LoadLittle<std::uint32_t>(bytes, 4), LoadLittle<std::uint64_t>(bytes, 8),
                      LoadLittle<std::uint32_t>(bytes, 16)};
}

Zip64End ParseZip64End(std::string_view bytes) {
  if (bytes.size() < kZip64EndFixedSize || LoadLittle<std::uint32_t>(bytes, 0) != kZip64EndSignature) {
    throw FormatError("no ZIP64 end of central directory record where its locator points");
  }
  // The size field counts the record without its first 12 bytes.
  const auto rest = LoadLittle<std::uint64_t>(bytes, 4);
  // The least the field can say is 56 - 12 = 44. The upper bound keeps the sum below from
  // wrapping.
  if (rest < kZip64EndFixedSize - 12 || rest > UINT64_MAX - 12) throw FormatError("ZIP64 end record size is wrong");
  return {rest + 12,
          LoadLittle<std::uint32_t>(bytes, 16),
          LoadLittle<std::uint32_t>(bytes, 20),
          LoadLittle<std::uint64_t>(bytes, 24),
          LoadLittle<std::uint64_t>(bytes, 32),
          LoadLittle<std::uint64_t>(bytes, 40),
          LoadLittle<std::uint64_t>(bytes, 48)};
}

std::string PatchEndRecord(std::string_view record, std::uint64_t directory_size, std::uint64_t directory_offset) {
  std::string patched(record);
  // Sizes and offsets go through Fit, but the entry counts are left alone, as a rewrite neither
  // adds nor removes entries.
  StoreLittle(patched, 12, Fit(directory_size, LoadLittle<std::uint32_t>(record, 12)));
  StoreLittle(patched, 16, Fit(directory_offset, LoadLittle<std::uint32_t>(record, 16)));
  return patched;
}

std::string PatchZip64Locator(std::string_view locator, std::uint64_t end_offset) {
  std::string patched(locator);
  StoreLittle(patched, 8, end_offset);
  return patched;
}

std::string PatchZip64End(std::string_view fixed_part, std::uint64_t directory_size, std::uint64_t directory_offset) {
  std::string patched(fixed_part);
  // These fields have 64 bits, so no value needs the saturation mark.
  StoreLittle(patched, 40, directory_size);
  StoreLittle(patched, 48, directory_offset);
  return patched;
}

std::string MakeZip64End(std::uint64_t entries, std::uint64_t directory_size, std::uint64_t directory_offset) {
  std::string record;
  AppendLittle(record, kZip64EndSignature);
  // The size field leaves out the signature and itself, 4 + 8 bytes, so it holds 44.
  AppendLittle(record, std::uint64_t{kZip64EndFixedSize - 12});
  AppendLittle(record, kZip64Version);
  AppendLittle(record, kZip64Version);
  // Both disk numbers are 0, this disk and the one where the directory starts, as the archive is a
  // single file. For the same reason the entry count below is the same for this disk and in total.
  AppendLittle(record, std::uint32_t{0});
  AppendLittle(record, std::uint32_t{0});
  AppendLittle(record, entries);
  AppendLittle(record, entries);
  AppendLittle(record, directory_size);
  AppendLittle(record, directory_offset);
  return record;
}

std::string MakeZip64Locator(std::uint64_t end_offset) {
  std::string locator;
  AppendLittle(locator, kLocatorSignature);
  AppendLittle(locator, std::uint32_t{0});
  AppendLittle(locator, end_offset);
  // The total number of disks, which is 1 although the disk number above counts from 0.
  AppendLittle(locator, std::uint32_t{1});
  return locator;
}

}  // namespace zarnik::zip
