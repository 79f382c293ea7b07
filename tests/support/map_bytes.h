#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarnik::test {

// A whole small BSP file: the magic, the version and a directory of `lumps`
// entries, with the lumps laid end to end right behind the directory,
// `lump_size` bytes each. With 0 lumps, just the magic and version and a
// little padding.
std::string MapBytes(std::string_view magic, std::int32_t version, int lumps, int lump_size = 16);

// A map of version `version` with 17 lumps of 16 bytes laid end to end
// from `data_start` (at least 144), and `behind_directory` written from
// byte 144 on, as compilers write their text there; zeros up to the data
// otherwise.
std::string MapBytesFrom(std::int32_t version, std::int32_t data_start, std::string_view behind_directory = {});

// Layouts of a map with 17 lumps that compilers write, or that are odd
// but just as valid, of version `version`:
// an 18-entry directory with an empty last lump at the end of the file, the
// compiler's text behind it from byte 152 on, the data from byte 220;
std::string Empty18thLumpMapBytes(std::int32_t version);
// every lump empty, and 16 bytes of padding behind the directory;
std::string EveryLumpEmptyMapBytes(std::int32_t version);
// the first lump empty, the others from byte 152 on.
std::string FirstLumpEmptyMapBytes(std::int32_t version);

// A Quake Live map: version 47 with 18 lumps of 128 bytes, the last of
// them one advertisement.
inline std::string QuakeLiveMapBytes() { return MapBytes("IBSP", 47, 18, 128); }

// Rewrites the directory entry of `lump` in `map`.
void SetLump(std::string& map, int lump, std::int32_t offset, std::int32_t length);

}  // namespace zarnik::test
