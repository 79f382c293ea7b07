#pragma once

// Writes decoded blocks again, with the codes their headers give, so that a
// block written as it was read takes the same bits.

#include <array>
#include <cstdint>
#include <string_view>

#include "bit_writer.h"
#include "deflate_blocks.h"

namespace zarnik::deflate {

// Writes tokens with the codes of one block.
class TokenWriter {
 public:
  explicit TokenWriter(const DeflateBlock& block);

  // Whether the block's codes have a code for each symbol of `token`.
  bool CanWrite(const Token& token) const;
  // The bits `token` takes; it must be one the codes can write.
  unsigned Cost(const Token& token) const;
  // Throws DeflateError for a token the codes cannot write.
  void Write(const Token& token, BitWriter& out) const;
  void WriteEnd(BitWriter& out) const;

 private:
  const DeflateBlock& block_;
  std::array<std::uint16_t, kLiteralSymbols> literal_codes_{};
  std::array<std::uint16_t, kDistanceSymbols> distance_codes_{};
};

// Writes `block` as not final: a stored block with `stored` as its bytes; a
// coded one with its tokens, its dynamic header as it was read unless
// `new_header`, in which case the header is made from its code lengths.
// Throws DeflateError for a token its code has no code for.
void WriteBlock(const DeflateBlock& block, std::string_view stored, bool new_header, BitWriter& out);

// Writes empty blocks until the bits written leave `remainder` (0 to 7)
// over whole bytes: an empty fixed block takes 10 bits, so it moves the
// remainder by 2; one empty dynamic block of an odd length gives the other
// parity.
void WriteEmptyBlocks(unsigned remainder, BitWriter& out);

}  // namespace zarnik::deflate
