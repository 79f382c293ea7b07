#pragma once

// The bits of a deflate stream, least significant first, pulled from its
// source in chunks so that a stream of any length takes little memory.

#include <cstdint>
#include <vector>

#include "engine/deflate/stream_source.h"

namespace zarnik::deflate {

class BitWriter;

class BitReader {
 public:
  BitReader(const StreamSource& source, std::uint64_t size);

  // The next `count` bits (at most 32) without taking them; bits past the
  // end of the stream read as zeros, and Skip refuses them.
  std::uint32_t Peek(unsigned count) {
    if (held_ < count) Refill();
    return static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << count) - 1));
  }

  // Takes `count` bits; throws DeflateError past the end of the stream.
  void Skip(unsigned count);

  std::uint32_t Read(unsigned count) {
    const std::uint32_t value = Peek(count);
    Skip(count);
    return value;
  }

  void SkipToByte() { Skip(static_cast<unsigned>((8 - position_ % 8) % 8)); }

  // Bits taken since the start of the stream.
  std::uint64_t position() const { return position_; }

  // While set, every bit taken is also written to `tap`, so that a part of
  // the stream can be written again exactly as it was.
  void set_tap(BitWriter* tap) { tap_ = tap; }

 private:
  void Refill();

  const StreamSource& source_;
  std::uint64_t size_;
  std::uint64_t next_offset_ = 0;  // of the next chunk in the stream
  std::vector<char> chunk_;
  std::size_t chunk_at_ = 0;
  std::size_t chunk_end_ = 0;
  std::uint64_t bits_ = 0;  // held bits, the next one lowest
  unsigned held_ = 0;
  std::uint64_t position_ = 0;
  BitWriter* tap_ = nullptr;
};

}  // namespace zarnik::deflate
