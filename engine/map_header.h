#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace zarnik {

// The map formats of the BSP family that a header tells apart.
enum class MapFormat {
  NotAMap,
  Ibsp,     // "IBSP": Quake II (38), Quake III Arena (46), RTCW, ET, Quake Live (47)
  Rbsp,     // "RBSP": Raven's games
  Fbsp,     // "FBSP": Qfusion games
  Fakk,     // "FAKK": Ritual's games
  Ef2,      // "EF2!": Elite Force II
  Mohaa,    // "2015": Medal of Honor
  Vbsp,     // "VBSP": Source engine
  NoMagic,  // a bare version number: 29 (Quake), 30 (Half-Life)
};

struct MapHeader {
  MapFormat format = MapFormat::NotAMap;
  std::int64_t version = 0;
  int lump_count = 0;  // entries in the lump directory; 0 when there is none or the file ends inside it
  std::string damage;  // the first problem of the header or directory; empty when none
};

// The most bytes from the start of a file that ParseMapHeader looks at.
inline constexpr std::size_t kMapHeadSize = 8 + 19 * 8;

// What a file of `file_size` bytes is, from `head`: its first kMapHeadSize
// bytes, or all of it when it is shorter. For IBSP,
// RBSP and FBSP every lump of the directory is checked against the file's
// size; nothing beyond the directory is parsed.
MapHeader ParseMapHeader(std::span<const char> head, std::uint64_t file_size);

// ParseMapHeader over the first kMapHeadSize bytes of the file, read
// without opening it for writing. Throws FileError as the upgrade does.
MapHeader ReadMapHeader(const std::filesystem::path& path);

// A version-47 map with the 17 lumps of version 46: the one kind an upgrade
// makes, and so the one kind that can be turned back.
bool IsUpgradedVersion46(const MapHeader& header);

}  // namespace zarnik
