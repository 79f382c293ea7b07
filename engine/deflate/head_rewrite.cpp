#include "head_rewrite.h"

#include "block_encoder.h"
#include "deflate_blocks.h"
#include "deflate_error.h"
#include "token_change.h"

namespace zarnik::deflate {
namespace {

// The most content decoded before the splice point. Compressors end their
// first block past 32 KiB at a few hundred KiB at most (zlib's blocks hold
// 16 Ki symbols at the default memory level).
constexpr std::size_t kHeadLimit = 1024 * 1024;

}  // namespace

std::variant<NewHead, SpliceFallback> RewriteHeadBlocks(const StreamSource& source, std::uint64_t compressed_size,
                                                        ByteChange change) {
  const std::uint64_t splice_at = change.offset + kWindowSize + 1;
  BitReader reader(source, compressed_size);
  BlockDecoder decoder(reader, kHeadLimit);
  NewHead head;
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
  WriteEmptyBlocks(static_cast<unsigned>(head.end_bit % 8), head.bits);
  head.kept_content = decoder.content().size();
  head.old_value = static_cast<unsigned char>(decoder.content()[change.offset]);
  return head;
}

}  // namespace zarnik::deflate
