#pragma once

// Zip entries as their bytes lie in the archive, read without the code
// under test, so that tests can take streams that other compressors made.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::test {

struct RawEntry {
  std::string name;
  std::uint16_t method;
  std::uint32_t crc;
  std::uint64_t size;
  std::string data;              // as stored: the raw deflate stream of a deflated entry
  std::uint64_t local_offset;    // of its local header in the archive...
  std::uint64_t central_offset;  // ...of its central directory header...
  std::uint64_t data_offset;     // ...and of its data
};

// Every entry of an archive without ZIP64 records.
std::vector<RawEntry> ReadRawEntries(const std::filesystem::path& archive);

// An archive of one deflated entry with this stream, CRC-32 and size.
void WriteDeflatedArchive(const std::filesystem::path& archive, std::string_view name, std::string_view stream,
                          std::uint32_t crc, std::uint64_t size);

}  // namespace zarnik::test
