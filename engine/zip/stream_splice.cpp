#include "engine/zip/stream_splice.h"

#include "engine/zip/block_encoder.h"
#include "engine/zip/deflate_blocks.h"
#include "engine/zip/deflate_error.h"
#include "engine/zip/splice_check.h"

namespace zarnik::zip {
namespace {

// The most content decoded before the splice point. Compressors end their
// first block past 32 KiB at a few hundred KiB at most (zlib's blocks hold
// 16 Ki symbols at the default memory level).
constexpr std::size_t kHeadLimit = 1024 * 1024;

struct Head {
  BitWriter bits;
  std::uint64_t end_bit;  // where the kept blocks begin in the original
  std::uint64_t content;  // ...and in the content
  unsigned char old_value;
};

// Decodes the original up to its first block boundary a window past the
// byte and writes those blocks again with the byte changed.
std::variant<Head, SpliceFallback> WriteHead(const StreamSource& source, std::uint64_t compressed_size,
                                             ByteChange change) {
  const std::uint64_t splice_at = change.offset + kWindowSize + 1;
  BitReader reader(source, compressed_size);
  BlockDecoder decoder(reader, kHeadLimit);
  Head head;
  DeflateBlock block;
  try {
    do {
      decoder.Next(block);
      if (block.final) return SpliceFallback::NoBoundaryPastWindow;
      const std::string& content = decoder.content();
      if (block.kind == BlockKind::Stored) {
        std::string stored = content.substr(block.start, block.end - block.start);
        if (block.start <= change.offset && change.offset < block.end) {
          stored[change.offset - block.start] = static_cast<char>(change.value);
        }
        WriteBlock(block, stored, false, head.bits);
      } else {
        const bool new_header = ApplyByteChange(block, content, change);
        WriteBlock(block, {}, new_header, head.bits);
      }
    } while (decoder.content().size() < splice_at);
  } catch (const DeflateLimitError&) {
    return SpliceFallback::HeadTooLong;
  } catch (const DeflateError&) {
    return SpliceFallback::NotSpliceable;
  }
  head.end_bit = reader.position();
  head.content = decoder.content().size();
  head.old_value = static_cast<unsigned char>(decoder.content()[change.offset]);
  return head;
}

}  // namespace

std::variant<SplicedStream, SpliceFallback> SpliceByteChange(const StreamSource& source, std::uint64_t compressed_size,
                                                             std::uint64_t size, std::uint32_t crc, ByteChange change) {
  if (change.offset >= size || size - change.offset <= kWindowSize) return SpliceFallback::NoBoundaryPastWindow;
  auto written = WriteHead(source, compressed_size, change);
  if (const auto* fallback = std::get_if<SpliceFallback>(&written)) return *fallback;
  Head& head = std::get<Head>(written);
  if (head.content > size) return SpliceFallback::NotSpliceable;

  // The head is padded to end at the bit, within its last byte, where the
  // kept blocks begin; that byte's other bits are the kept blocks' own.
  const unsigned remainder = static_cast<unsigned>(head.end_bit % 8);
  WriteEmptyBlocks(remainder, head.bits);
  SplicedStream spliced;
  spliced.head = head.bits.bytes();
  spliced.kept_from = head.end_bit / 8;
  if (remainder != 0) {
    char shared = 0;
    if (source(std::span(&shared, 1), spliced.kept_from) != 1) return SpliceFallback::NotSpliceable;
    const unsigned mask = (1U << remainder) - 1;
    spliced.head.push_back(
        static_cast<char>((head.bits.pending_bits() & mask) | (static_cast<unsigned char>(shared) & ~mask)));
    ++spliced.kept_from;
  }
  spliced.compressed_size = spliced.head.size() + (compressed_size - spliced.kept_from);
  spliced.crc = CrcAfterByteChange(crc, size, change.offset, head.old_value, change.value);
  if (!SpliceDecodesRight(source, compressed_size, spliced, change, head.content)) return SpliceFallback::CheckFailed;
  return spliced;
}

}  // namespace zarnik::zip
