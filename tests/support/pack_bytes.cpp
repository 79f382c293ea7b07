/*
 * Writes a zip archive in memory. Each entry's header and data go straight into the pack while its
 * directory record collects in a second string; that string is appended after the last entry,
 * followed by the end record that says where it starts.
 */
#include "support/pack_bytes.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

namespace zarnik::test {
namespace {

// Writes the lowest byte first and drops what lies above the given count: 0x21 in 4 bytes becomes
// 21 00 00 00.
void Append(std::string& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

std::string RawDeflate(const std::string& content) {
  z_stream stream{};
  // Negative window bits make zlib leave out its own header and checksum, which a zip entry must
  // not contain.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("zlib refused to start deflating");
  }
  // With room for the worst case, a single deflate call can finish the stream; the string is cut
  // to the real length afterwards.
  std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("zlib did not finish deflating");
  return out;
}

}  // namespace

std::string PackBytes(const std::vector<PackEntry>& entries) {
  std::string pack, directory;
  for (const PackEntry& entry : entries) {
    const std::string data = entry.deflated ? RawDeflate(entry.content) : entry.content;
    // The checksum covers the content before compression, so it is the same for a stored and a
    // deflated entry.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                                               static_cast<uInt>(entry.content.size()))) +
                              (entry.wrong_crc ? 1 : 0);
    // The local header and the directory record share this run of fields, so writing both from
    // here keeps them in agreement.
    const auto fields = [&](std::string& bytes) {
      Append(bytes, 20, 2);  // version needed
      Append(bytes, 0, 2);   // flags
      Append(bytes, entry.deflated ? 8 : 0, 2);
      Append(bytes, 0x21, 4);  // 1980-01-01 00:00
      Append(bytes, crc, 4);
      Append(bytes, data.size(), 4);
      Append(bytes, entry.content.size(), 4);
      Append(bytes, entry.name.size(), 2);
      Append(bytes, 0, 2);  // extra field
    };
    // Taken before the header is appended, since the directory must point at the header's first
    // byte.
    const std::size_t local = pack.size();
    Append(pack, 0x04034b50, 4);
    fields(pack);
    pack += entry.name;
    pack += data;
    Append(directory, 0x02014b50, 4);
    Append(directory, 20, 2);  // made by
    fields(directory);
    directory.append(2 + 2 + 2 + 4, '\0');  // comment, disk, attributes
    Append(directory, local, 4);
    directory += entry.name;
  }
  const std::size_t directory_at = pack.size();
  pack += directory;
  Append(pack, 0x06054b50, 4);
  Append(pack, 0, 4);  // disks
  Append(pack, entries.size(), 2);
  Append(pack, entries.size(), 2);
  Append(pack, directory.size(), 4);
  Append(pack, directory_at, 4);
  Append(pack, 0, 2);  // comment
  return pack;
}

}  // namespace zarnik::test
