/*
 * Checks a list of code lengths and expands it into a lookup table, so that Decode finds a symbol
 * with one peek. Build must run before Decode, and lengths it rejects leave the earlier table as
 * it was.
 */
#include "huffman_decoder.h"

#include <array>

#include "deflate_codes.h"
#include "deflate_error.h"

namespace zarnik::deflate {

void HuffmanDecoder::throw_invalid() { throw DeflateError("the stream has a code its table does not define"); }

void HuffmanDecoder::Build(std::span<const std::uint8_t> lengths, bool allow_single) {
  std::array<unsigned, kMaxCodeLength + 1> count{};
  for (const std::uint8_t length : lengths) {
    if (length > kMaxCodeLength) throw DeflateError("a code is longer than 15 bits");
    ++count[length];
  }
  unsigned longest = 0;
  int left = 1;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    // `left` counts the codes still free at this length: lengths 1, 2, 2 take it from 1 to 1, then
    // 0, which is complete.
    left = left * 2 - static_cast<int>(count[length]);
    if (left < 0) throw DeflateError("a code table has too many codes");
    if (count[length] != 0) longest = length;
  }
  if (left > 0 && longest != 0 && !(allow_single && longest == 1)) throw DeflateError("a code table is incomplete");

  bits_ = longest;
  table_.assign(std::size_t{1} << longest, 0);
  std::vector<std::uint16_t> codes(lengths.size());
  CanonicalCodes(lengths, codes);
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) continue;
    const auto entry = static_cast<std::uint32_t>(symbol << 4 | length);
    // The code fills the low bits of the index, and the bits above it may be anything: with 3
    // index bits, a 2-bit code c fills c and c + 4.
    for (std::size_t index = codes[symbol]; index < table_.size(); index += std::size_t{1} << length) {
      table_[index] = entry;
    }
  }
}

}  // namespace zarnik::deflate
