#include "engine/bsp/map_header.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/bsp/lump_directory.h"
#include "engine/bsp/signature.h"

namespace zarnik::bsp {
namespace {

constexpr std::size_t kVersionEnd = kLumpDirectoryOffset;
constexpr std::size_t kShortDirectoryEnd = LumpDirectoryEnd(17);
constexpr std::size_t kLongDirectoryEnd = LumpDirectoryEnd(18);
constexpr std::int64_t kAdvertisementSize = 128;  // cell, normal, four corners, a 64-byte model name

constexpr std::array<std::string_view, 18> kQuake3Lumps{
    "entities",    "shaders",  "planes",    "nodes",      "leafs",      "leafsurfaces",
    "leafbrushes", "models",   "brushes",   "brushsides", "drawverts",  "drawindexes",
    "fogs",        "surfaces", "lightmaps", "lightgrid",  "visibility", "advertisements"};
constexpr std::array<std::string_view, 19> kQuake2Lumps{"entities",    "planes", "vertexes",  "visibility", "nodes",
                                                        "texinfo",     "faces",  "lighting",  "leafs",      "leaffaces",
                                                        "leafbrushes", "edges",  "surfedges", "models",     "brushes",
                                                        "brushsides",  "pop",    "areas",     "areaportals"};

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

bool IsIbsp(const MapHeader& header, std::int64_t version) {
  return header.format == MapFormat::Ibsp && header.version == version;
}

std::string_view LumpName(const MapHeader& header, int lump) {
  if (IsIbsp(header, 38)) return kQuake2Lumps[static_cast<std::size_t>(lump)];
  // Raven's and Qfusion's 18th lump holds the light array, Quake Live's
  // the advertisements.
  if (lump == 17 && header.format != MapFormat::Ibsp) return "lightarray";
  return kQuake3Lumps[static_cast<std::size_t>(lump)];
}

// The printable ASCII text at `at` in `head`, up to the first other byte or
// up to `end`; empty when it is shorter than a directory entry, as a
// compiler's text never is.
std::string_view TextAt(std::span<const char> head, std::size_t at, std::size_t end) {
  end = std::min(end, head.size());
  if (at >= end) return {};
  const auto first = head.begin() + static_cast<std::ptrdiff_t>(at);
  const auto stop =
      std::find_if(first, head.begin() + static_cast<std::ptrdiff_t>(end), [](char c) { return c < 0x20 || c > 0x7E; });
  const auto length = static_cast<std::size_t>(stop - first);
  return length < kLumpEntrySize ? std::string_view{} : std::string_view(head.data() + at, length);
}

enum class DirectoryLength { Seventeen, Eighteen, SeventeenOrEighteen };

// Version 47 is Quake Live's as well as RTCW's and ET's. Quake Live added
// an 18th lump behind the 17 of Quake III, the advertisements: records of
// 128 bytes, one for each advertisement the map shows, so the lump is empty
// in a map without any. Its maps hold the 18-entry directory, the
// compiler's text from byte 152 on ("I LOVE MY Q3MAP2 ..."), then the
// lumps. Some compilers write that 18-entry directory for every map, with
// an empty last lump at the end of the file, and games that read 17 lumps
// load such maps; a compiler that writes 17 entries puts its text, or lump
// data, at byte 144.
//
// So the 18th entry is believed only when it is a lump of its own: not
// empty, whole records, from byte 152 on, inside the file and overlapping
// none of the other 17. Lump data or text at byte 144 (text never makes a
// length of whole records) speaks for 17. An empty 18th entry that nothing
// rules out cannot be told from what such compilers leave behind 17
// entries; both readings then give the same 17 lumps.
DirectoryLength Version47DirectoryLength(std::span<const char> head, std::uint64_t file_size) {
  if (file_size < kLongDirectoryEnd) return DirectoryLength::Seventeen;
  if (!TextAt(head, kShortDirectoryEnd, kLongDirectoryEnd).empty()) return DirectoryLength::Seventeen;
  const Lump last = LumpAt(head, 17);
  if (last.length < 0 || last.length % kAdvertisementSize != 0) return DirectoryLength::Seventeen;
  for (int lump = 0; lump < 17; ++lump) {
    const Lump other = LumpAt(head, lump);
    if (other.length <= 0) continue;
    if (other.offset >= static_cast<std::int64_t>(kShortDirectoryEnd) &&
        other.offset < static_cast<std::int64_t>(kLongDirectoryEnd)) {
      return DirectoryLength::Seventeen;
    }
    if (last.length > 0 && last.offset < other.End() && other.offset < last.End()) {
      return DirectoryLength::Seventeen;
    }
  }
  if (last.length == 0) return DirectoryLength::SeventeenOrEighteen;
  if (last.offset < static_cast<std::int64_t>(kLongDirectoryEnd) ||
      static_cast<std::uint64_t>(last.End()) > file_size) {
    return DirectoryLength::Seventeen;
  }
  return DirectoryLength::Eighteen;
}

int LumpCount(const MapHeader& header) {
  switch (header.format) {
    case MapFormat::Ibsp:
      if (IsIbsp(header, 38)) return 19;
      if (IsIbsp(header, 46) || IsIbsp(header, 47)) return 17;  // 47: or 18, which the caller tells
      return 0;
    case MapFormat::Rbsp:
    case MapFormat::Fbsp: return header.version == 1 ? 18 : 0;
    default: return 0;
  }
}

std::string FirstDamage(const MapHeader& header, int lump_count, std::span<const char> head, std::uint64_t file_size) {
  if (file_size < kVersionEnd) {
    return "the file (" + std::to_string(file_size) + " bytes) ends inside the version number (" +
           std::to_string(kVersionEnd) + " bytes)";
  }
  const std::uint64_t header_size = LumpDirectoryEnd(lump_count);
  if (file_size < header_size) {
    return "the file (" + std::to_string(file_size) + " bytes) ends inside the header (" + std::to_string(header_size) +
           " bytes)";
  }
  for (int lump = 0; lump < lump_count; ++lump) {
    const Lump entry = LumpAt(head, lump);
    const auto [offset, length] = entry;
    const std::string name = "lump " + std::to_string(lump) + " (" + std::string(LumpName(header, lump)) + ")";
    if (length < 0) return name + " has a negative length (" + std::to_string(length) + ")";
    // An empty lump holds nothing, and compilers leave its offset anywhere.
    if (length == 0) continue;
    if (offset < static_cast<std::int64_t>(header_size)) {
      return name + " starts at byte " + std::to_string(offset) + ", inside the header (" +
             std::to_string(header_size) + " bytes)";
    }
    const auto end = static_cast<std::uint64_t>(entry.End());
    if (end > file_size) {
      return name + " ends at byte " + std::to_string(end) + ", past the end of the file (" +
             std::to_string(file_size) + " bytes)";
    }
  }
  return {};
}

// Who made the map, from the text that compilers write between the
// directory and the first lump: "I LOVE MY Q3MAP2 2.5.17 on <date>" gives
// "Q3MAP2 2.5.17". The text may also stand behind an 18-entry directory
// that a compiler wrote for a map of 17 lumps.
std::string CompilerOf(std::span<const char> head, int lump_count) {
  if (lump_count == 0) return {};
  std::int64_t data_start = std::numeric_limits<std::int64_t>::max();
  for (int lump = 0; lump < lump_count; ++lump) {
    const Lump entry = LumpAt(head, lump);
    if (entry.length > 0) data_start = std::min(data_start, entry.offset);
  }
  const auto directory_end = static_cast<std::size_t>(LumpDirectoryEnd(lump_count));
  const auto end =
      static_cast<std::size_t>(std::clamp<std::int64_t>(data_start, 0, static_cast<std::int64_t>(kMapHeadSize)));
  std::string_view text = TextAt(head, directory_end, end);
  if (text.empty() && lump_count == 17) text = TextAt(head, kLongDirectoryEnd, end);
  constexpr std::string_view kBoast = "I LOVE MY ";
  if (text.starts_with(kBoast)) text.remove_prefix(kBoast.size());
  return std::string(text.substr(0, text.find(" on ")));
}

// The header of an IBSP, RBSP or FBSP file, given its format and version.
void ReadDirectory(MapHeader& header, std::span<const char> head, std::uint64_t file_size) {
  int lump_count = LumpCount(header);
  if (IsIbsp(header, 47)) {
    const DirectoryLength length = Version47DirectoryLength(head, file_size);
    if (length == DirectoryLength::Eighteen) lump_count = 18;
    header.maybe_empty_18th_lump = length == DirectoryLength::SeventeenOrEighteen;
  }
  header.damage = FirstDamage(header, lump_count, head, file_size);
  if (file_size >= LumpDirectoryEnd(lump_count)) {
    header.lump_count = lump_count;
    header.compiler = CompilerOf(head, lump_count);
  }
}

}  // namespace

MapHeader ParseMapHeader(std::span<const char> head, std::uint64_t file_size) {
  head = head.first(static_cast<std::size_t>(std::min<std::uint64_t>(file_size, std::min(head.size(), kMapHeadSize))));
  MapHeader header;
  if (head.size() < 4) return header;
  if (const auto format = FormatOfMagic({head.data(), 4})) {
    header.format = *format;
    if (head.size() >= kVersionEnd) header.version = Int32At(head, kVersionOffset);
    ReadDirectory(header, head, file_size);
  } else if (const std::int64_t version = Int32At(head, 0); version == 29 || version == 30) {
    header.format = MapFormat::NoMagic;
    header.version = version;
  }
  // Whether a revert would undo the upgrade is read from the upgraded head
  // itself, so that the two can never disagree.
  const std::string_view signature(head.data(), std::min(head.size(), kSignatureSize));
  header.upgradable = ClassifySignature(signature) == MapSignature::Version46;
  if (header.upgradable) {
    std::string upgraded(head.data(), head.size());
    upgraded[kVersionOffset] = NewSignature[kVersionOffset];
    header.upgrade_is_revertible = IsUpgradedVersion46(ParseMapHeader(upgraded, file_size));
  }
  return header;
}

bool IsUpgradedVersion46(const MapHeader& header) {
  return IsIbsp(header, 47) && header.lump_count == 17 && header.damage.empty();
}

}  // namespace zarnik::bsp
