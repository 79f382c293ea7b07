#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zarnik::bsp {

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
  std::optional<std::int64_t> version;  // none when the file ends inside the version number
  int lump_count = 0;  // entries in the lump directory; 0 when there is none or the file ends inside it
  // Version 47 only: the directory reads as 17 lumps and just as well as 18
  // with an empty last one, and nothing in the file tells which (lump_count
  // is then 17).
  bool maybe_empty_18th_lump = false;
  std::string damage;       // the first problem of the header or directory; empty when none
  std::string compiler;     // from the text a map compiler left behind the directory ("Q3MAP2 2.5.17"); untrusted
  bool upgradable = false;  // the upgrade changes the file: it begins with OldSignature
  bool upgrade_is_revertible = false;  // upgradable, and once upgraded a map that a revert turns back
};

// The most bytes from the start of a file that ParseMapHeader looks at: the
// longest directory (19 entries) and the compiler's text behind it.
inline constexpr std::size_t kMapHeadSize = 256;

// What a file of `file_size` bytes is, from `head`: its first kMapHeadSize
// bytes, or all of it when it is shorter. For IBSP,
// RBSP and FBSP every lump of the directory is checked against the file's
// size; nothing beyond the directory is parsed but a compiler's text.
MapHeader ParseMapHeader(std::span<const char> head, std::uint64_t file_size);

// An undamaged version-47 map with the 17 lumps of version 46 (or with 17
// and possibly an empty 18th): the one kind an upgrade of a well-formed map
// makes, and so the one kind that a revert turns back.
bool IsUpgradedVersion46(const MapHeader& header);

}  // namespace zarnik::bsp
