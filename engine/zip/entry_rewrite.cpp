/*
 * Streams one entry's content in pieces of at most 64 KiB, replaces one byte on the way and
 * appends the result, deflated again if it was before. The old content's checksum is compared only
 * after the last piece, so a throw there leaves new data already appended.
 */
#include "engine/zip/entry_rewrite.h"

#include <zlib.h>

#include <optional>
#include <vector>

#include "engine/zip/deflater.h"
#include "engine/zip/entry_content.h"

namespace zarnik::zip {
namespace {

constexpr std::size_t kContentSize = 64 * 1024;

// The level that general purpose flag bits 1 and 2 say the entry was
// deflated with, so that it is deflated again the same way.
int LevelFor(std::uint16_t flags) {
  switch ((flags >> 1) & 3) {
    case 1: return 9;
    case 2: return 2;
    case 3: return 1;
    default: return Z_DEFAULT_COMPRESSION;
  }
}

}  // namespace

EntryValues RewriteEntryData(platform::OpenFile& source, const ArchiveEntry& entry, ByteChange change,
                             ArchiveOutput& out) {
  const std::uint64_t start = out.at();
  EntryContent content(source, entry.data_offset, entry.values.compressed_size, entry.method, entry.values.size);
  std::optional<Deflater> deflater;
  if (entry.method == kMethodDeflated) {
    deflater.emplace(LevelFor(entry.flags), [&](std::string_view bytes) { out.Append(bytes); });
  }
  std::vector<char> buffer(kContentSize);
  auto crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  std::uint64_t position = 0;
  for (std::size_t got; (got = content.Read(buffer)) > 0; position += got) {
    // position is the content offset of buffer[0]: with position 65536 and got 1000, change.offset
    // 65540 sets buffer[4]. The new CRC-32 is taken after this, so it covers the changed byte.
    if (position <= change.offset && change.offset < position + got) buffer[change.offset - position] = change.byte;
    crc = static_cast<std::uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got)));
    if (deflater) {
      deflater->Write({buffer.data(), got});
    } else {
      out.Append({buffer.data(), got});
    }
  }
  // Must come before out.at() is read below, so that what the deflater still appends counts in the
  // compressed size.
  if (deflater) deflater->Finish();
  content.ExpectEnd(entry.values.crc);
  return {crc, out.at() - start, entry.values.size, 0};
}

}  // namespace zarnik::zip
