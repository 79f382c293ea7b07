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

// Rewrites the directory entry of `lump` in `map`.
void SetLump(std::string& map, int lump, std::int32_t offset, std::int32_t length);

}  // namespace zarnik::test
