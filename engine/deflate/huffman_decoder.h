#pragma once

// Decodes the symbols of one prefix code through a table indexed by the
// next bits of the stream.

#include <cstdint>
#include <span>
#include <vector>

#include "bit_reader.h"

namespace zarnik::deflate {

class HuffmanDecoder {
 public:
  // Throws DeflateError for lengths that are no prefix code: too many
  // codes, or too few (an incomplete code is allowed only as one code of
  // one bit, and only when `allow_single` is set, as zlib allows it).
  // No codes at all is allowed; Decode then fails.
  void Build(std::span<const std::uint8_t> lengths, bool allow_single);

  unsigned Decode(BitReader& reader) const {
    const std::uint32_t entry = table_[reader.Peek(bits_)];
    const unsigned length = entry & 0xf;
    if (length == 0) throw_invalid();
    reader.Skip(length);
    return entry >> 4;
  }

 private:
  [[noreturn]] static void throw_invalid();

  std::vector<std::uint32_t> table_;  // symbol << 4 | code length; 0: no code
  unsigned bits_ = 0;
};

}  // namespace zarnik::deflate
