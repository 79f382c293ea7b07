/*
 * Changes one byte of a deflate stream's content by writing a new head and keeping the original's
 * bytes after it. SpliceByteChange tries up to three makers of a head in turn and hands a head it
 * gets to Spliced, which joins it to the kept bytes, sizes the result and updates the CRC. A
 * SplicedStream is returned only after SpliceDecodesRight has accepted it; otherwise the caller
 * gets a SpliceFallback.
 */
#include "engine/deflate/stream_splice.h"

#include <algorithm>
#include <cstring>

#include "block_patch.h"
#include "deflate_codes.h"
#include "engine/deflate/splice_check.h"
#include "exact_length.h"
#include "head_rewrite.h"

namespace zarnik::deflate {
namespace {

// The new stream as it will be written: the head, then the original's
// bytes from `kept_from` on.
StreamSource JoinedSource(const SplicedStream& spliced, const StreamSource& original) {
  // Both captures are references, so the returned source must not outlive `spliced` or `original`.
  return [&spliced, &original](std::span<char> buffer, std::uint64_t offset) -> std::size_t {
    std::size_t done = 0;
    if (offset < spliced.head.size()) {
      done = std::min<std::size_t>(buffer.size(), spliced.head.size() - static_cast<std::size_t>(offset));
      std::memcpy(buffer.data(), spliced.head.data() + offset, done);
    }
    if (done == buffer.size()) return done;
    // With a head of 10 bytes, kept_from 12 and a read of 6 bytes at offset 8, the head gives 2
    // and the other 4 come from original byte 12 + (8 + 2 - 10) = 12.
    const std::uint64_t from = spliced.kept_from + (offset + done - spliced.head.size());
    return done + original(buffer.subspan(done), from);
  };
}

// The stream that `head` begins, checked.
std::variant<SplicedStream, SpliceFallback> Spliced(const StreamSource& source, std::uint64_t compressed_size,
                                                    std::uint64_t size, std::uint32_t crc, ByteChange change,
                                                    const NewHead& head) {
  if (head.kept_content > size) return SpliceFallback::NotSpliceable;

  // The head ends at the bit, within its last byte, where the kept bits
  // begin; that byte's other bits are the kept ones.
  SplicedStream spliced;
  spliced.head = head.bits.bytes();
  spliced.kept_from = head.end_bit / 8;
  const unsigned remainder = head.bits.pending_count();
  if (remainder != 0) {
    char shared = 0;
    if (source(std::span(&shared, 1), spliced.kept_from) != 1) return SpliceFallback::NotSpliceable;
    // With 3 pending bits the mask is 7: the low 3 bits come from the head and the high 5 from the
    // original, since deflate fills a byte from its lowest bit.
    const unsigned mask = (1U << remainder) - 1;
    spliced.head.push_back(
        static_cast<char>((head.bits.pending_bits() & mask) | (static_cast<unsigned char>(shared) & ~mask)));
    ++spliced.kept_from;
  }
  // Computed once the shared byte is settled, so that it counts in the head and not again among
  // the kept bytes.
  spliced.compressed_size = spliced.head.size() + (compressed_size - spliced.kept_from);
  spliced.crc = CrcAfterByteChange(crc, size, change.offset, head.old_value, change.value);
  spliced.kept_content = head.kept_content;
  spliced.exact = head.exact;
  if (!SpliceDecodesRight(source, compressed_size, JoinedSource(spliced, source), spliced.compressed_size, change,
                          spliced.kept_content)) {
    return SpliceFallback::CheckFailed;
  }
  return spliced;
}

}  // namespace

std::variant<SplicedStream, SpliceFallback> SpliceByteChange(const StreamSource& source, std::uint64_t compressed_size,
                                                             std::uint64_t size, std::uint32_t crc, ByteChange change) {
  // A deflate match reaches back no further than the window, so content beyond that distance
  // cannot copy the changed byte. Testing the offset first keeps the subtraction from wrapping.
  if (change.offset >= size || size - change.offset <= kWindowSize) return SpliceFallback::NoBoundaryPastWindow;
  // An exact head that fails its check leaves the other ways to try.
  if (const std::optional<NewHead> exact = ExactLengthHead(source, compressed_size, change)) {
    auto spliced = Spliced(source, compressed_size, size, crc, change, *exact);
    if (std::holds_alternative<SplicedStream>(spliced)) return spliced;
  }
  std::optional<NewHead> patched = PatchBlocks(source, compressed_size, change);
  if (!patched) {
    auto rewritten = RewriteHeadBlocks(source, compressed_size, change);
    if (const auto* fallback = std::get_if<SpliceFallback>(&rewritten)) return *fallback;
    patched = std::move(std::get<NewHead>(rewritten));
  }
  return Spliced(source, compressed_size, size, crc, change, *patched);
}

}  // namespace zarnik::deflate
