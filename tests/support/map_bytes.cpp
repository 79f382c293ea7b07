/*
 * Builds small maps in memory: a magic, a little-endian version at byte 4, a directory of offset
 * and length pairs from byte 8, then the lumps. MapBytes lays out the plain form; the other
 * builders move its data or rewrite its directory through SetLump, which overwrites bytes that
 * must already be there.
 */
#include "support/map_bytes.h"

namespace zarnik::test {
namespace {

void PutInt32(std::string& bytes, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

}  // namespace

std::string MapBytes(std::string_view magic, std::int32_t version, int lumps, int lump_size) {
  // For 17 lumps this is 8 + 8 * 17 = 144, the directory's end that the builders below count from.
  const int header = 8 + 8 * lumps;
  std::string bytes(static_cast<std::size_t>(header + lumps * lump_size + 16), 'x');
  // The magic must have 4 bytes, or everything behind it shifts.
  bytes.replace(0, 4, magic);
  PutInt32(bytes, 4, version);
  for (int lump = 0; lump < lumps; ++lump) SetLump(bytes, lump, header + lump * lump_size, lump_size);
  return bytes;
}

std::string MapBytesFrom(std::int32_t version, std::int32_t data_start, std::string_view behind_directory) {
  const std::string map = MapBytes("IBSP", version, 17);
  // A data_start below 144 would make the subtraction wrap round.
  std::string moved =
      map.substr(0, 144) + std::string(static_cast<std::size_t>(data_start) - 144, '\0') + map.substr(144);
  for (int lump = 0; lump < 17; ++lump) SetLump(moved, lump, data_start + 16 * lump, 16);
  moved.replace(144, behind_directory.size(), behind_directory);
  return moved;
}

std::string Empty18thLumpMapBytes(std::int32_t version) {
  std::string map = MapBytesFrom(version, 220);
  // An 18th entry takes bytes 144 to 151 of the gap before 220, and the text follows from 152 to
  // 217.
  SetLump(map, 17, static_cast<std::int32_t>(map.size()), 0);
  const std::string_view text = "I LOVE MY Q3MAP2 2.5.17n-git-11186bf on Sun Jan  8 12:00:00 2012\n)";
  map.replace(152, text.size(), text);
  return map;
}

std::string EveryLumpEmptyMapBytes(std::int32_t version) {
  std::string map = MapBytes("IBSP", version, 17).substr(0, 144) + std::string(16, '\0');
  for (int lump = 0; lump < 17; ++lump) SetLump(map, lump, 144, 0);
  return map;
}

std::string FirstLumpEmptyMapBytes(std::int32_t version) {
  std::string map = MapBytesFrom(version, 152);
  SetLump(map, 0, 0, 0);
  // Lump 1 takes the place at 152 that lump 0 gave up, so lump 16 starts at 152 + 240 = 392.
  for (int lump = 1; lump < 17; ++lump) SetLump(map, lump, 152 + 16 * (lump - 1), 16);
  return map;
}

void SetLump(std::string& map, int lump, std::int32_t offset, std::int32_t length) {
  const auto entry = static_cast<std::size_t>(8 + 8 * lump);
  PutInt32(map, entry, offset);
  PutInt32(map, entry + 4, length);
}

}  // namespace zarnik::test
