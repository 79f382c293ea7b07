#pragma once

// The records at the end of a zip archive that say where its central
// directory is: the end of central directory record and, in ZIP64 archives,
// the ZIP64 end record and the locator that points to it. Parsed from bytes
// so that the parsing can be tested and fuzzed without files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarnik::zip {

inline constexpr std::size_t kEndRecordSize = 22;
inline constexpr std::size_t kMaxCommentSize = 0xFFFF;
inline constexpr std::size_t kZip64LocatorSize = 20;
inline constexpr std::size_t kZip64EndFixedSize = 56;
// The most an archive's tail must hold to find the end record and locator.
inline constexpr std::size_t kMaxTailSize = kZip64LocatorSize + kEndRecordSize + kMaxCommentSize;

inline constexpr std::uint16_t kSaturated16 = 0xFFFF;
inline constexpr std::uint32_t kSaturated32 = 0xFFFFFFFF;

struct EndRecord {
  std::uint64_t offset;  // of its signature in the archive
  std::uint16_t disk;
  std::uint16_t directory_disk;
  std::uint16_t entries_on_disk;
  std::uint16_t entries;
  std::uint32_t directory_size;
  std::uint32_t directory_offset;
  std::uint16_t comment_size;

  // A field at its largest value says the real one is in the ZIP64 record.
  bool NeedsZip64() const;
};

struct Zip64Locator {
  std::uint32_t end_disk;
  std::uint64_t end_offset;
  std::uint32_t disks;
};

struct Zip64End {
  std::uint64_t record_size;  // the whole record, signature included
  std::uint32_t disk;
  std::uint32_t directory_disk;
  std::uint64_t entries_on_disk;
  std::uint64_t entries;
  std::uint64_t directory_size;
  std::uint64_t directory_offset;
};

// Finds the end record in `tail`, the last bytes of an archive of
// `archive_size` bytes: the one whose comment ends exactly at the end or,
// where none does, the last one that agrees with the directory before it,
// the bytes behind it kept as they are.
EndRecord FindEndRecord(std::string_view tail, std::uint64_t archive_size);

// The locator in the 20 bytes before the end record, if there is one.
std::optional<Zip64Locator> ParseZip64Locator(std::string_view bytes);

// The fixed part of a ZIP64 end record (its first 56 bytes).
Zip64End ParseZip64End(std::string_view bytes);

// The same records with new directory size and offset, other bytes kept.
// A field of the end record that was saturated stays so; one whose new value
// does not fit becomes saturated (then the archive needs ZIP64 records).
std::string PatchEndRecord(std::string_view record, std::uint64_t directory_size, std::uint64_t directory_offset);
std::string PatchZip64Locator(std::string_view locator, std::uint64_t end_offset);
std::string PatchZip64End(std::string_view fixed_part, std::uint64_t directory_size, std::uint64_t directory_offset);

// A new ZIP64 end record and its locator, for an archive that grows past what
// the plain end record can say.
std::string MakeZip64End(std::uint64_t entries, std::uint64_t directory_size, std::uint64_t directory_offset);
std::string MakeZip64Locator(std::uint64_t end_offset);

}  // namespace zarnik::zip
