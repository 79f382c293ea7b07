#pragma once

// The journal of a file changed in place: which file it is, and for each
// region to change its offset, the bytes there before and the bytes that
// take their place, closed by a CRC-32 over all of it. Made and flushed
// before the first byte of the file is written, it lets a later run put
// the file back as it was after a crash or a power cut in the middle. Bytes
// only, so that what a torn, cut or altered journal is can be told apart
// from a whole one without a file.
//
// Little-endian, in this order: the 8 bytes "ZARNIKPJ"; the format's
// version (4 bytes, 1); the file's volume (8 bytes), number (16 bytes) and
// size (8 bytes); the count of regions (4 bytes); each region's offset (8
// bytes), length (4 bytes), bytes before and bytes after (that length
// each); and last the CRC-32 of everything before it (4 bytes).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::os {

// Bytes of a file to change where they lie: `before` is what is there now,
// `after` what takes its place, of the same length.
struct PatchRegion {
  std::uint64_t offset = 0;
  std::string before;
  std::string after;
  bool operator==(const PatchRegion&) const = default;
};

// A file as its file system tells it apart from every other, and its size,
// which a patch does not change: on POSIX its device and its inode number
// (in the first 8 bytes of `number`, little-endian), on Windows its volume's
// serial number and its 128-bit file ID.
struct PatchedFile {
  std::uint64_t volume = 0;
  std::array<unsigned char, 16> number{};
  std::uint64_t size = 0;
  bool operator==(const PatchedFile&) const = default;
};

struct PatchJournal {
  PatchedFile file;
  // In ascending order of offset, none empty, none overlapping another,
  // all within the file's size.
  std::vector<PatchRegion> regions;
  bool operator==(const PatchJournal&) const = default;
};

// The most a journal may take, so that a file at a journal's name is never
// read whole into memory whatever its size. A patch that would need more
// is refused before anything is made.
inline constexpr std::size_t kMostJournalBytes = std::size_t{64} << 20;

// Whether the regions of `journal` are as PatchJournal says they must be.
bool HasOrderlyRegions(const PatchJournal& journal);

// The journal's bytes. Throws std::invalid_argument when its regions are
// not orderly.
std::string EncodeJournal(const PatchJournal& journal);

// The journal that `bytes` are, or nothing when they are not all of one
// whole journal: cut anywhere, with any byte changed or any added, or of
// another format's version.
std::optional<PatchJournal> DecodeJournal(std::string_view bytes);

}  // namespace zarnik::os
