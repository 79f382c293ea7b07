/*
 * Keeps up to 64 upcoming bits in `bits_`, fed from a chunk buffer: Refill tops them up, Peek
 * looks at the low end, and Skip drops bits there after copying them to the tap. Bits from `held_`
 * upwards stay zero, which is what lets Peek read zeros past the end.
 */
#include "bit_reader.h"

#include <algorithm>

#include "bit_writer.h"
#include "deflate_error.h"

namespace zarnik::deflate {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

BitReader::BitReader(const StreamSource& source, std::uint64_t size) : source_(source), size_(size) {}

void BitReader::Refill() {
  if (chunk_end_ - chunk_at_ >= 8) {
    // Eight bytes at once, of which those that fit are kept.
    std::uint64_t word = 0;
    for (std::size_t i = 8; i-- > 0;) word = word << 8 | static_cast<unsigned char>(chunk_[chunk_at_ + i]);
    // Stops at 63 bits, since shifting by 64 in the mask below would be undefined: with 10 held, 6
    // bytes are taken, making 58.
    const unsigned taken = (63 - held_) / 8;
    held_ += taken * 8;
    chunk_at_ += taken;
    bits_ = (bits_ | word << (held_ - taken * 8)) & ((std::uint64_t{1} << held_) - 1);
    return;
  }
  while (held_ <= 56) {
    if (chunk_at_ == chunk_end_) {
      if (next_offset_ >= size_) return;
      chunk_.resize(kChunkSize);
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size_ - next_offset_, kChunkSize));
      const std::size_t got = source_(std::span(chunk_.data(), want), next_offset_);
      if (got != want) throw DeflateError("the stream's data is shorter than its size");
      next_offset_ += got;
      chunk_at_ = 0;
      chunk_end_ = got;
    }
    bits_ |= std::uint64_t{static_cast<unsigned char>(chunk_[chunk_at_++])} << held_;
    held_ += 8;
  }
}

void BitReader::Skip(unsigned count) {
  if (held_ < count) Refill();
  // Refill returns quietly at the end of the stream, so the shortage shows only here.
  if (held_ < count) throw DeflateError("the stream ends early");
  if (tap_ != nullptr) tap_->Put(static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << count) - 1)), count);
  bits_ >>= count;
  held_ -= count;
  position_ += count;
}

}  // namespace zarnik::deflate
