/*
 * Turns decoded blocks back into deflate bits: WriteBlock puts the three header bits, then either
 * the stored bytes or the block's tokens, coded by a TokenWriter. A dynamic header is copied bit
 * for bit or rebuilt from the code lengths. WriteEmptyBlocks goes the same way to move the bit
 * position without adding data. A DeflateError can leave part of a block in the BitWriter, so its
 * contents must not be used as a stream after one.
 */
#include "block_encoder.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "deflate_error.h"

namespace zarnik::deflate {
namespace {

// The lowest bit goes out first and is the final flag; the kind takes the two bits above it.
constexpr std::uint32_t kStoredHeader = 0 << 1;  // not final, kind 0
constexpr std::uint32_t kFixedHeader = 1 << 1;
constexpr std::uint32_t kDynamicHeader = 2 << 1;
constexpr unsigned kBlockHeaderBits = 3;

// One code length code symbol, with its extra bits.
struct LengthStep {
  std::uint8_t symbol;
  // The repeat count less the symbol's minimum: 3 for symbols 16 and 17, 11 for 18. Plain lengths
  // have 0.
  std::uint8_t extra;
};

// The code lengths as a dynamic header lists them, with the repeat symbols
// 16, 17 and 18 wherever `code` has a code for them.
std::vector<LengthStep> LengthSteps(std::span<const std::uint8_t> lengths, const CodeLengthLengths& code) {
  std::vector<LengthStep> steps;
  for (std::size_t at = 0; at < lengths.size();) {
    const std::uint8_t value = lengths[at];
    std::size_t run = 1;
    while (at + run < lengths.size() && lengths[at + run] == value) ++run;
    at += run;
    if (value == 0) {
      // Longest repeats first: 254 zeros become 138 (extra 127) and 116 (extra 105). What is left
      // below 11, or the whole run when 18 has no code, falls to symbol 17 and then to plain
      // zeros.
      for (; run >= 11 && code[18] != 0; run -= std::min<std::size_t>(run, 138)) {
        steps.push_back({18, static_cast<std::uint8_t>(std::min<std::size_t>(run, 138) - 11)});
      }
      for (; run >= 3 && code[17] != 0; run -= std::min<std::size_t>(run, 10)) {
        steps.push_back({17, static_cast<std::uint8_t>(std::min<std::size_t>(run, 10) - 3)});
      }
    } else {
      // Symbol 16 repeats the length before it, so the value itself must come first: eight 5s
      // become 5, a repeat of six, and 5.
      steps.push_back({value, 0});
      --run;
      for (; run >= 3 && code[16] != 0; run -= std::min<std::size_t>(run, 6)) {
        steps.push_back({16, static_cast<std::uint8_t>(std::min<std::size_t>(run, 6) - 3)});
      }
    }
    for (; run > 0; --run) steps.push_back({value, 0});
  }
  return steps;
}

// A dynamic header for the block's code lengths. Its code length code is
// the one the block had, with a code added for any length it now needs.
void WriteDynamicHeader(const DeflateBlock& block, BitWriter& out) {
  // The count grows to cover the highest symbol with a code, but never drops below the one the
  // block had.
  std::size_t literal_count = kFirstLengthSymbol;
  for (std::size_t symbol = 0; symbol < kLiteralSymbols; ++symbol) {
    if (block.literal_lengths[symbol] != 0) literal_count = std::max(literal_count, symbol + 1);
  }
  literal_count = std::max(literal_count, block.literal_count);
  if (literal_count > kMaxLiteralCount) throw DeflateError("a block needs a literal code that deflate does not have");
  // Sent less one below, so it must be at least 1, and it must reach every distance code the
  // tokens use.
  const std::size_t distance_count = block.distance_count;

  std::vector<std::uint8_t> lengths(block.literal_lengths.begin(),
                                    block.literal_lengths.begin() + static_cast<std::ptrdiff_t>(literal_count));
  // Both lists form one sequence, as deflate has it, so a run may cross from literal into distance
  // lengths.
  lengths.insert(lengths.end(), block.distance_lengths.begin(),
                 block.distance_lengths.begin() + static_cast<std::ptrdiff_t>(distance_count));
  CodeLengthLengths code = block.code_length_lengths;
  const std::vector<LengthStep> steps = LengthSteps(lengths, code);
  std::array<std::uint32_t, kCodeLengthSymbols> uses{};
  for (const LengthStep& step : steps) ++uses[step.symbol];
  for (std::size_t symbol = 0; symbol < kCodeLengthSymbols; ++symbol) {
    // LengthSteps uses a repeat symbol only where it has a code, so just the plain lengths 0 to 15
    // can lack one here. The additions go to the copy, not to the block.
    if (uses[symbol] != 0 && code[symbol] == 0 && !AddSymbol(code, uses, symbol, kMaxCodeLengthCodeLength)) {
      throw DeflateError("a block's code length code has no room for a new length");
    }
  }
  // Trailing zeros in kCodeLengthOrder are dropped, but four entries always stay, because the
  // count is sent less four.
  std::size_t code_length_count = kCodeLengthSymbols;
  while (code_length_count > 4 && code[kCodeLengthOrder[code_length_count - 1]] == 0) --code_length_count;

  out.Put(static_cast<std::uint32_t>(literal_count - kFirstLengthSymbol), 5);
  out.Put(static_cast<std::uint32_t>(distance_count - 1), 5);
  out.Put(static_cast<std::uint32_t>(code_length_count - 4), 4);
  for (std::size_t i = 0; i < code_length_count; ++i) out.Put(code[kCodeLengthOrder[i]], 3);
  std::array<std::uint16_t, kCodeLengthSymbols> codes{};
  // Must follow the additions: canonical codes depend on all the lengths, so a new one can shift
  // the others.
  CanonicalCodes(code, codes);
  for (const LengthStep& step : steps) {
    out.Put(codes[step.symbol], code[step.symbol]);
    if (step.symbol == 16) out.Put(step.extra, 2);
    if (step.symbol == 17) out.Put(step.extra, 3);
    if (step.symbol == 18) out.Put(step.extra, 7);
  }
}

void WriteTokens(const DeflateBlock& block, BitWriter& out) {
  const TokenWriter writer(block);
  for (const Token& token : block.tokens) writer.Write(token, out);
  writer.WriteEnd(out);
}

// An empty dynamic block of 99 bits: literal 0 with a one-bit code, literal
// 1 and the end of block with two-bit codes, two one-bit distance codes.
// Every code is complete, as the strictest decoders want.
const DeflateBlock& OddEmptyBlock() {
  // The 99 bits are 3 of block header, 14 of counts, 54 for 18 code length lengths, 26 for the
  // listed lengths and 2 for the end of block. An even total would make the block useless to
  // WriteEmptyBlocks.
  static const DeflateBlock block = [] {
    DeflateBlock empty;
    empty.kind = BlockKind::Dynamic;
    empty.literal_count = kFirstLengthSymbol;
    empty.distance_count = 2;
    empty.literal_lengths[0] = 1;
    empty.literal_lengths[1] = 2;
    empty.literal_lengths[kEndOfBlock] = 2;
    empty.distance_lengths[0] = 1;
    empty.distance_lengths[1] = 1;
    empty.code_length_lengths[18] = 1;
    empty.code_length_lengths[1] = 2;
    empty.code_length_lengths[2] = 2;
    return empty;
  }();
  return block;
}

}  // namespace

// Keeps a reference and derives the codes once, so the block must outlive the writer and its code
// lengths must not change meanwhile.
TokenWriter::TokenWriter(const DeflateBlock& block) : block_(block) {
  CanonicalCodes(block.literal_lengths, literal_codes_);
  CanonicalCodes(block.distance_lengths, distance_codes_);
}

bool TokenWriter::CanWrite(const Token& token) const {
  // Distance 0 marks a literal, whose byte value is then in `length`.
  if (token.distance == 0) return block_.literal_lengths[token.length] != 0;
  return block_.literal_lengths[kFirstLengthSymbol + LengthSymbol(token.length)] != 0 &&
         block_.distance_lengths[DistanceSymbol(token.distance)] != 0;
}

// With the fixed codes, a match of length 11 at distance 5 costs 7 + 1 + 5 + 1 = 14 bits. A symbol
// without a code would count as 0 bits, hence the need for CanWrite first.
unsigned TokenWriter::Cost(const Token& token) const {
  if (token.distance == 0) return block_.literal_lengths[token.length];
  const unsigned length_symbol = LengthSymbol(token.length);
  const unsigned distance_symbol = DistanceSymbol(token.distance);
  return block_.literal_lengths[kFirstLengthSymbol + length_symbol] + kLengthExtra[length_symbol] +
         block_.distance_lengths[distance_symbol] + kDistanceExtra[distance_symbol];
}

void TokenWriter::Write(const Token& token, BitWriter& out) const {
  if (!CanWrite(token)) throw DeflateError("a block's code has no code for a token it is to write");
  if (token.distance == 0) {
    out.Put(literal_codes_[token.length], block_.literal_lengths[token.length]);
    return;
  }
  const unsigned length_symbol = LengthSymbol(token.length);
  out.Put(literal_codes_[kFirstLengthSymbol + length_symbol],
          block_.literal_lengths[kFirstLengthSymbol + length_symbol]);
  // The extra bits hold the distance from the symbol's base: length 12 goes out as base 11 and an
  // extra 1.
  out.Put(token.length - kLengthBase[length_symbol], kLengthExtra[length_symbol]);
  const unsigned distance_symbol = DistanceSymbol(token.distance);
  out.Put(distance_codes_[distance_symbol], block_.distance_lengths[distance_symbol]);
  out.Put(token.distance - kDistanceBase[distance_symbol], kDistanceExtra[distance_symbol]);
}

void TokenWriter::WriteEnd(BitWriter& out) const {
  if (block_.literal_lengths[kEndOfBlock] == 0) throw DeflateError("a block's code has no end of block");
  out.Put(literal_codes_[kEndOfBlock], block_.literal_lengths[kEndOfBlock]);
}

void WriteBlock(const DeflateBlock& block, std::string_view stored, bool new_header, BitWriter& out) {
  switch (block.kind) {
    case BlockKind::Stored:
      out.Put(kStoredHeader, kBlockHeaderBits);
      // Padding goes by the bits in `out`, so `out` must stand at the same bit offset as the final
      // stream.
      out.PadToByte();
      // The length field has 16 bits, so `stored` may hold at most 65535 bytes; its complement
      // follows as deflate's check.
      out.Put(static_cast<std::uint32_t>(stored.size()), 16);
      out.Put(static_cast<std::uint32_t>(stored.size()) ^ 0xffff, 16);
      for (const char byte : stored) out.Put(static_cast<unsigned char>(byte), 8);
      return;
    case BlockKind::Fixed:
      out.Put(kFixedHeader, kBlockHeaderBits);
      WriteTokens(block, out);
      return;
    case BlockKind::Dynamic:
      out.Put(kDynamicHeader, kBlockHeaderBits);
      if (new_header) {
        WriteDynamicHeader(block, out);
      } else {
        // The kept header must start behind the three bits just written, or they would appear
        // twice.
        out.Append(block.header);
      }
      WriteTokens(block, out);
      return;
  }
}

void WriteEmptyBlocks(unsigned remainder, BitWriter& out) {
  // Bits still to add, modulo 8, counted afresh at each call; the added 8 keeps the unsigned
  // difference from wrapping.
  const auto gap = [&] { return (remainder + 8 - out.bit_size() % 8) % 8; };
  // Blocks of 10 bits cannot close an odd gap. From a byte boundary with `remainder` 1, the 99
  // bits leave a gap of 6, and three fixed blocks make 129 bits, 1 over 16 bytes.
  if (gap() % 2 == 1) WriteBlock(OddEmptyBlock(), {}, true, out);
  DeflateBlock empty_fixed;
  empty_fixed.kind = BlockKind::Fixed;
  // Even a fixed block needs its lengths filled in, as TokenWriter reads them from the block.
  empty_fixed.literal_lengths = FixedLiteralLengths();
  empty_fixed.distance_lengths = FixedDistanceLengths();
  // An even gap is at most 6 and each block closes 2, so three are enough.
  for (int block = 0; block < 3 && gap() != 0; ++block) WriteBlock(empty_fixed, {}, false, out);
  if (gap() != 0) throw std::logic_error("empty blocks did not reach the bit remainder");
}

}  // namespace zarnik::deflate
