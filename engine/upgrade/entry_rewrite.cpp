#include "entry_rewrite.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "engine/deflate/deflater.h"
#include "engine/deflate/stream_splice.h"
#include "engine/zip/entry_content.h"

namespace zarnik::upgrade {
namespace {

constexpr std::size_t kContentSize = 64 * 1024;

// The level that general purpose flag bits 1 and 2 say the entry was
// deflated with, so that it is deflated again the same way.
int LevelFor(std::uint16_t flags) {
  switch ((flags >> 1) & 3) {
    case 1: return 9;
    case 2: return 2;
    case 3: return 1;
    default: return deflate::kDefaultLevel;
  }
}

// The whole content read through `content`, with the byte changed, handed
// to `write` in pieces; returns the byte's old value. Throws FormatError
// unless the content matches the entry's CRC-32 and size.
template <typename Write>
unsigned char ChangeWholeContent(zip::EntryContent& content, const zip::ArchiveEntry& entry, deflate::ByteChange change,
                                 Write write) {
  std::vector<char> buffer(kContentSize);
  unsigned char old_value = 0;
  std::uint64_t position = 0;
  for (std::size_t got; (got = content.Read(buffer)) > 0; position += got) {
    if (position <= change.offset && change.offset < position + got) {
      char& byte = buffer[static_cast<std::size_t>(change.offset - position)];
      old_value = static_cast<unsigned char>(byte);
      byte = static_cast<char>(change.value);
    }
    write(std::string_view(buffer.data(), got));
  }
  content.ExpectEnd(entry.values.crc);
  return old_value;
}

RewrittenData RewriteStored(os::OpenFile& source, const zip::ArchiveEntry& entry, deflate::ByteChange change,
                            zip::ArchiveOutput& out) {
  // Read rather than copied by the kernel, so that a damaged map is found
  // by its CRC-32 before the new archive is put in place.
  zip::EntryContent content(source, entry.data_offset, entry.values.compressed_size, entry.method, entry.values.size);
  const unsigned char old_value =
      ChangeWholeContent(content, entry, change, [&](std::string_view bytes) { out.Append(bytes); });
  return {{deflate::CrcAfterByteChange(entry.values.crc, entry.values.size, change.offset, old_value, change.value),
           entry.values.size, entry.values.size, 0},
          std::nullopt};
}

RewrittenData Recompress(os::OpenFile& source, const zip::ArchiveEntry& entry, deflate::ByteChange change,
                         zip::ArchiveOutput& out) {
  const std::uint64_t start = out.at();
  zip::EntryContent content(source, entry.data_offset, entry.values.compressed_size, entry.method, entry.values.size);
  deflate::Deflater deflater(LevelFor(entry.flags), [&](std::string_view bytes) { out.Append(bytes); });
  ChangeWholeContent(content, entry, change, [&](std::string_view bytes) { deflater.Write(bytes); });
  deflater.Finish();
  return {{deflater.crc(), out.at() - start, entry.values.size, 0}, std::nullopt};
}

}  // namespace

deflate::StreamSource EntryData(os::OpenFile& file, const zip::ArchiveEntry& entry) {
  return [&file, offset = entry.data_offset, size = entry.values.compressed_size](std::span<char> buffer,
                                                                                  std::uint64_t at) -> std::size_t {
    if (at >= size) return 0;
    return file.ReadAt(buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at))),
                       offset + at);
  };
}

deflate::SpliceResult SpliceEntry(os::OpenFile& file, const zip::ArchiveEntry& entry, deflate::ByteChange change) {
  return deflate::SpliceByteChange(EntryData(file, entry), entry.values.compressed_size, entry.values.size,
                                   entry.values.crc, change);
}

RewrittenData RewriteEntryData(os::OpenFile& source, const zip::ArchiveEntry& entry, deflate::ByteChange change,
                               zip::ArchiveOutput& out, const deflate::SpliceResult* known) {
  if (entry.method != zip::kMethodDeflated) return RewriteStored(source, entry, change, out);
  const deflate::SpliceResult outcome = known != nullptr ? *known : SpliceEntry(source, entry, change);
  const auto* spliced = std::get_if<deflate::SplicedStream>(&outcome);
  // A small map, or a stream the splice cannot change: written whole.
  if (spliced == nullptr) return Recompress(source, entry, change, out);
  out.Append(spliced->head);
  out.CopyFrom(source, entry.data_offset + spliced->kept_from, entry.data_offset + entry.values.compressed_size);
  return {{spliced->crc, spliced->compressed_size, entry.values.size, 0}, spliced->kept_content};
}

}  // namespace zarnik::upgrade
