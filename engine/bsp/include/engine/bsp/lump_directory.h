#pragma once

// The lump directory of the IBSP, RBSP and FBSP formats: behind the four
// bytes of magic and the 32-bit version, one entry per lump, each a 32-bit
// offset from the start of the file and a 32-bit length, little-endian.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zarnik::bsp {

inline constexpr std::size_t kLumpDirectoryOffset = 8;  // magic and 32-bit version
inline constexpr std::size_t kLumpEntrySize = 8;        // 32-bit offset and length

struct Lump {
  std::int64_t offset;
  std::int64_t length;

  // Where the lump's data ends in the file.
  std::int64_t End() const { return offset + length; }
};

// Where a directory of `lump_count` entries ends: the least size of a map
// that has one.
constexpr std::uint64_t LumpDirectoryEnd(int lump_count) {
  return kLumpDirectoryOffset + static_cast<std::uint64_t>(lump_count) * kLumpEntrySize;
}

// The signed 32-bit number at `offset` in `head`; bytes past its end read
// as zeros.
inline std::int64_t Int32At(std::span<const char> head, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4 && offset + i < head.size(); ++i) {
    value |= std::uint32_t{static_cast<unsigned char>(head[offset + i])} << (8 * i);
  }
  return static_cast<std::int32_t>(value);
}

// Entry `lump` of the directory at the start of `head`.
inline Lump LumpAt(std::span<const char> head, int lump) {
  const std::size_t entry = kLumpDirectoryOffset + static_cast<std::size_t>(lump) * kLumpEntrySize;
  return {Int32At(head, entry), Int32At(head, entry + 4)};
}

}  // namespace zarnik::bsp
