/*
 * Tells from a file's first bytes which map format it has, and checks the lump directory of the
 * formats whose layout it knows. ReadMapHeader passes those bytes and the file's size to
 * ParseMapHeader, which goes from magic to version to lump count and then looks for the first
 * damage. The count depends on format and version, and a count of 0 means that no directory is
 * checked. Bad content is reported in the returned header, not thrown.
 */
#include "engine/map_header.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "engine/platform_file.h"

namespace zarnik {
namespace {

constexpr std::size_t kVersionEnd = 8;  // magic and 32-bit version
constexpr std::size_t kEntrySize = 8;   // 32-bit offset and length

constexpr std::array<std::string_view, 18> kQuake3Lumps{
    "entities",    "shaders",  "planes",    "nodes",      "leafs",      "leafsurfaces",
    "leafbrushes", "models",   "brushes",   "brushsides", "drawverts",  "drawindexes",
    "fogs",        "surfaces", "lightmaps", "lightgrid",  "visibility", "advertisements"};
constexpr std::array<std::string_view, 19> kQuake2Lumps{"entities",    "planes", "vertexes",  "visibility", "nodes",
                                                        "texinfo",     "faces",  "lighting",  "leafs",      "leaffaces",
                                                        "leafbrushes", "edges",  "surfedges", "models",     "brushes",
                                                        "brushsides",  "pop",    "areas",     "areaportals"};

// Reads a little-endian value, taking bytes past the end of `head` as 0: 1E 00 00 00 gives 30, FF
// FF FF FF gives -1. The 64-bit result lets callers add an offset and a length without overflow.
std::int64_t Int32At(std::span<const char> head, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4 && offset + i < head.size(); ++i) {
    value |= std::uint32_t{static_cast<unsigned char>(head[offset + i])} << (8 * i);
  }
  return static_cast<std::int32_t>(value);
}

std::optional<MapFormat> FormatOfMagic(std::string_view magic) {
  if (magic == "IBSP") return MapFormat::Ibsp;
  if (magic == "RBSP") return MapFormat::Rbsp;
  if (magic == "FBSP") return MapFormat::Fbsp;
  if (magic == "FAKK") return MapFormat::Fakk;
  if (magic == "EF2!") return MapFormat::Ef2;
  if (magic == "2015") return MapFormat::Mohaa;
  if (magic == "VBSP") return MapFormat::Vbsp;
  return std::nullopt;
}

// `lump` must be below this header's LumpCount, as it indexes the tables unchecked.
std::string_view LumpName(const MapHeader& header, int lump) {
  if (header.format == MapFormat::Ibsp && header.version == 38) return kQuake2Lumps[static_cast<std::size_t>(lump)];
  // Raven's and Qfusion's 18th lump holds the light array, Quake Live's
  // the advertisements.
  if (lump == 17 && header.format != MapFormat::Ibsp) return "lightarray";
  return kQuake3Lumps[static_cast<std::size_t>(lump)];
}

// Lumps follow the directory, so where the earliest one starts tells how
// long the directory is. Quake Live added an 18th lump: its directory ends
// at byte 152, while in a 17-lump map byte 144 on is already lump data.
int Version47LumpCount(std::span<const char> head) {
  constexpr std::size_t kLongDirectoryEnd = kVersionEnd + 18 * kEntrySize;
  if (head.size() < kLongDirectoryEnd) return 17;
  for (std::size_t lump = 0; lump < 17; ++lump) {
    const std::size_t entry = kVersionEnd + lump * kEntrySize;
    // A 17-lump map whose data begins right after its directory has a lump at 8 + 17 * 8 = 144,
    // below 152. Empty lumps are passed over because their offset says nothing.
    if (Int32At(head, entry + 4) > 0 && Int32At(head, entry) < static_cast<std::int64_t>(kLongDirectoryEnd)) {
      return 17;
    }
  }
  return 18;
}

// Returns 0 for a format or version whose directory is not read; FirstDamage then checks only that
// the first 8 bytes are there.
int LumpCount(const MapHeader& header, std::span<const char> head) {
  switch (header.format) {
    case MapFormat::Ibsp:
      if (header.version == 38) return 19;
      if (header.version == 46) return 17;
      if (header.version == 47) return Version47LumpCount(head);
      return 0;
    case MapFormat::Rbsp:
    case MapFormat::Fbsp: return header.version == 1 ? 18 : 0;
    default: return 0;
  }
}

std::string FirstDamage(const MapHeader& header, int lump_count, std::span<const char> head, std::uint64_t file_size) {
  const std::uint64_t header_size = kVersionEnd + static_cast<std::uint64_t>(lump_count) * kEntrySize;
  // Has to come before the loop: Int32At would read missing entries as 0, and they would pass as
  // empty lumps.
  if (file_size < header_size) {
    return "the file (" + std::to_string(file_size) + " bytes) ends inside the header (" + std::to_string(header_size) +
           " bytes)";
  }
  for (int lump = 0; lump < lump_count; ++lump) {
    const std::size_t entry = kVersionEnd + static_cast<std::size_t>(lump) * kEntrySize;
    const std::int64_t offset = Int32At(head, entry);
    const std::int64_t length = Int32At(head, entry + 4);
    const std::string name = "lump " + std::to_string(lump) + " (" + std::string(LumpName(header, lump)) + ")";
    if (length < 0) return name + " has a negative length (" + std::to_string(length) + ")";
    // An empty lump holds nothing, and compilers leave its offset anywhere.
    if (length == 0) continue;
    if (offset < static_cast<std::int64_t>(header_size)) {
      return name + " starts at byte " + std::to_string(offset) + ", inside the header (" +
             std::to_string(header_size) + " bytes)";
    }
    // Both are positive by now, so the cast keeps the sum. A lump may end exactly at file_size.
    const auto end = static_cast<std::uint64_t>(offset + length);
    if (end > file_size) {
      return name + " ends at byte " + std::to_string(end) + ", past the end of the file (" +
             std::to_string(file_size) + " bytes)";
    }
  }
  return {};
}

}  // namespace

MapHeader ParseMapHeader(std::span<const char> head, std::uint64_t file_size) {
  head = head.first(static_cast<std::size_t>(std::min<std::uint64_t>(file_size, std::min(head.size(), kMapHeadSize))));
  MapHeader header;
  if (head.size() < 4) return header;
  if (const auto format = FormatOfMagic({head.data(), 4})) {
    header.format = *format;
    // In a file cut short here the missing bytes count as 0: "IBSP" and the single byte 2E still
    // give version 46, and FirstDamage reports that 5 bytes end inside a header of 144.
    header.version = Int32At(head, 4);
    const int lump_count = LumpCount(header, head);
    header.damage = FirstDamage(header, lump_count, head, file_size);
    // Only a directory that lies wholly in the file is counted; a damaged lump leaves the count in
    // place.
    if (file_size >= kVersionEnd + static_cast<std::uint64_t>(lump_count) * kEntrySize) header.lump_count = lump_count;
  } else if (const std::int64_t version = Int32At(head, 0); version == 29 || version == 30) {
    header.format = MapFormat::NoMagic;
    header.version = version;
  }
  return header;
}

MapHeader ReadMapHeader(const std::filesystem::path& path) {
  platform::OpenFile file(path, platform::FileAccess::ReadOnly);
  std::array<char, kMapHeadSize> head{};
  const std::uint64_t size = file.Size();
  const std::size_t length = file.ReadAt(head, 0);
  file.Close();
  return ParseMapHeader(std::span<const char>(head.data(), length), size);
}

// `damage` is not looked at. The count tells such a map from one with 18 lumps and from a file
// that ends inside its directory, which has 0.
bool IsUpgradedVersion46(const MapHeader& header) {
  return header.format == MapFormat::Ibsp && header.version == 47 && header.lump_count == 17;
}

}  // namespace zarnik
