/*
 * Reads and writes simple zip archives byte by byte, so tests have a view of them that does not
 * depend on the engine. Reading goes backwards through the format: the end record gives the
 * central directory, each central header gives a local header, and that one leads to the data.
 * Writing lays out the same records in file order and notes offsets on the way. Numbers pass
 * through Little and Append, which fix the byte order whatever the machine's own.
 */
#include "zip/raw_entries.h"

#include <stdexcept>

#include "support/files.h"

namespace zarnik::test {
namespace {

std::uint64_t Little(std::string_view bytes, std::size_t at, std::size_t count) {
  if (at + count > bytes.size()) throw std::runtime_error("a zip record runs past the end");
  std::uint64_t value = 0;
  // Goes from the last byte to the first, so the bytes 34 12 give 0x1234. The cast keeps bytes
  // above 0x7F from being sign-extended.
  for (std::size_t i = count; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void Append(std::string& bytes, std::uint64_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

std::vector<RawEntry> ReadRawEntries(const std::filesystem::path& archive) {
  const std::string bytes = ReadFile(archive);
  // The search runs from the back because the end record follows all entries.
  const std::size_t end = bytes.rfind(std::string_view("PK\5\6", 4));
  if (end == std::string::npos) throw std::runtime_error("no end record in " + archive.string());
  const std::uint64_t count = Little(bytes, end + 10, 2);
  std::size_t at = Little(bytes, end + 16, 4);
  std::vector<RawEntry> entries;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (Little(bytes, at, 4) != 0x02014b50) throw std::runtime_error("a central header is missing");
    const std::size_t name_size = Little(bytes, at + 28, 2);
    const std::size_t local = Little(bytes, at + 42, 4);
    RawEntry entry{bytes.substr(at + 46, name_size),
                   static_cast<std::uint16_t>(Little(bytes, at + 10, 2)),
                   static_cast<std::uint32_t>(Little(bytes, at + 16, 4)),
                   Little(bytes, at + 24, 4),
                   {},
                   local,
                   at,
                   0};
    const std::size_t compressed_size = Little(bytes, at + 20, 4);
    // The local header's own name and extra lengths are used, since its extra field may differ
    // from the central one. A header at 0 with a 10-byte name and no extra field puts the data at
    // 40.
    const std::size_t data = local + 30 + Little(bytes, local + 26, 2) + Little(bytes, local + 28, 2);
    if (data + compressed_size > bytes.size()) throw std::runtime_error("an entry runs past the end");
    entry.data = bytes.substr(data, compressed_size);
    entry.data_offset = data;
    entries.push_back(std::move(entry));
    // The next header follows the fixed 46 bytes, the name, the extra field and the comment.
    at += 46 + name_size + Little(bytes, at + 30, 2) + Little(bytes, at + 32, 2);
  }
  return entries;
}

void WriteDeflatedArchive(const std::filesystem::path& archive, std::string_view name, std::string_view stream,
                          std::uint32_t crc, std::uint64_t size) {
  // These 26 bytes are the same in both headers: with the signature they make the 30 fixed bytes
  // of a local header, and with "made by" and the 14 zeros below, the 46 of a central one.
  const auto fields = [&](std::string& bytes) {
    Append(bytes, 20, 2);  // version needed
    Append(bytes, 0, 2);   // flags
    Append(bytes, 8, 2);   // deflated
    Append(bytes, 0, 4);   // time and date
    Append(bytes, crc, 4);
    Append(bytes, stream.size(), 4);
    Append(bytes, size, 4);
    Append(bytes, name.size(), 2);
    Append(bytes, 0, 2);  // extra field
  };
  std::string bytes;
  Append(bytes, 0x04034b50, 4);
  fields(bytes);
  bytes += name;
  bytes += stream;
  const std::size_t directory = bytes.size();
  Append(bytes, 0x02014b50, 4);
  Append(bytes, 20, 2);  // made by
  fields(bytes);
  bytes.append(2 + 2 + 2 + 4 + 4, '\0');  // comment, disk, attributes, local header at 0
  bytes += name;
  // Taken before the end record is appended, so that it covers the central header alone.
  const std::size_t directory_size = bytes.size() - directory;
  Append(bytes, 0x06054b50, 4);
  Append(bytes, 0, 4);
  Append(bytes, 1, 2);
  Append(bytes, 1, 2);
  Append(bytes, directory_size, 4);
  Append(bytes, directory, 4);
  Append(bytes, 0, 2);
  WriteFile(archive, bytes);
}

}  // namespace zarnik::test
