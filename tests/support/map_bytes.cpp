#include "support/map_bytes.h"

namespace zarnik::test {
namespace {

void PutInt32(std::string& bytes, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

}  // namespace

std::string MapBytes(std::string_view magic, std::int32_t version, int lumps, int lump_size) {
  const int header = 8 + 8 * lumps;
  std::string bytes(static_cast<std::size_t>(header + lumps * lump_size + 16), 'x');
  bytes.replace(0, 4, magic);
  PutInt32(bytes, 4, version);
  for (int lump = 0; lump < lumps; ++lump) SetLump(bytes, lump, header + lump * lump_size, lump_size);
  return bytes;
}

std::string MapBytesFrom(std::int32_t version, std::int32_t data_start, std::string_view behind_directory) {
  const std::string map = MapBytes("IBSP", version, 17);
  std::string moved =
      map.substr(0, 144) + std::string(static_cast<std::size_t>(data_start) - 144, '\0') + map.substr(144);
  for (int lump = 0; lump < 17; ++lump) SetLump(moved, lump, data_start + 16 * lump, 16);
  moved.replace(144, behind_directory.size(), behind_directory);
  return moved;
}

void SetLump(std::string& map, int lump, std::int32_t offset, std::int32_t length) {
  const auto entry = static_cast<std::size_t>(8 + 8 * lump);
  PutInt32(map, entry, offset);
  PutInt32(map, entry + 4, length);
}

}  // namespace zarnik::test
