// The splice's parts against the deflate format's own figures and zlib:
// length and distance symbols, canonical codes, a code added to a table,
// empty blocks for every bit remainder, tokens rewritten around the byte,
// and the CRC-32 patched for it.

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "engine/deflate/block_encoder.h"
#include "engine/deflate/byte_change.h"
#include "engine/deflate/deflate_codes.h"
#include "engine/deflate/token_change.h"
#include "support/raw_deflate.h"

namespace zarnik::test {
namespace {

using deflate::Token;

// Symbols count from 0, so length 3 is 0 where the format numbers it 257. The values sit at the
// edges of ranges: 11 and 12 share symbol 8, and 13 begins 9. Length 258 has symbol 28 to itself,
// so 257 is the last that 27 takes.
TEST(DeflateCodes, LengthsAndDistancesTakeTheSymbolWhoseRangeHoldsThem) {
  const struct {
    unsigned value;
    unsigned symbol;
  } lengths[] = {{3, 0}, {10, 7}, {11, 8}, {12, 8}, {13, 9}, {227, 27}, {257, 27}, {258, 28}},
    distances[] = {{1, 0}, {4, 3}, {5, 4}, {6, 4}, {7, 5}, {24576, 28}, {24577, 29}, {32768, 29}};
  for (const auto& c : lengths) EXPECT_EQ(deflate::LengthSymbol(c.value), c.symbol) << "length " << c.value;
  for (const auto& c : distances) EXPECT_EQ(deflate::DistanceSymbol(c.value), c.symbol) << "distance " << c.value;
}

TEST(DeflateCodes, CanonicalCodesAreThoseOfTheFormatsExampleBitReversed) {
  // RFC 1951, 3.2.2: lengths (3, 3, 3, 3, 3, 2, 4, 4) give the codes 010,
  // 011, 100, 101, 110, 00, 1110, 1111, written last bit first.
  const std::vector<std::uint8_t> lengths = {3, 3, 3, 3, 3, 2, 4, 4};
  std::vector<std::uint16_t> codes(lengths.size());
  deflate::CanonicalCodes(lengths, codes);
  // Each code is reversed within its own length: 011 becomes 110, and 1110 becomes 0111.
  EXPECT_EQ(codes, (std::vector<std::uint16_t>{0b010, 0b110, 0b001, 0b101, 0b011, 0b00, 0b0111, 0b1111}));
}

TEST(DeflateCodes, AddSymbolFillsFreeRoomOrSplitsTheLeastUsedCode) {
  // A complete code has no free room, so a symbol gets in by lengthening another's code by a bit
  // and taking the second half. In the second case symbol 2, used once, goes from 2 bits to 3 and
  // symbol 3 gets the other 3-bit code. With a limit of 2 the 2-bit codes cannot grow, so symbol 0
  // splits although it is used most.
  const struct {
    const char* name;
    std::vector<std::uint8_t> lengths;  // arrange: the code...
    std::vector<std::uint32_t> uses;    // ...how often each symbol is written
    std::size_t symbol;                 // ...the symbol it lacks
    unsigned limit;
    bool added;  // check
    std::vector<std::uint8_t> after;
  } cases[] = {
      {"one code of one bit: the other bit", {1, 0}, {4, 1}, 1, 15, true, {1, 1}},
      {"complete: the least used code splits", {1, 2, 2, 0}, {9, 5, 1, 1}, 3, 15, true, {1, 2, 3, 3}},
      {"equal uses: the longer code splits", {1, 2, 2, 0}, {3, 3, 3, 1}, 3, 15, true, {1, 3, 2, 3}},
      {"a code at the limit stays", {1, 2, 2, 0}, {9, 1, 5, 1}, 3, 2, true, {2, 2, 2, 2}},
      {"every code at the limit", {1, 1, 0}, {1, 1, 1}, 2, 1, false, {1, 1, 0}},
  };
  for (const auto& c : cases) {
    // AddSymbol changes the lengths in place, so each case works on a copy; when it returns false
    // they must be as they were.
    std::vector<std::uint8_t> lengths = c.lengths;
    EXPECT_EQ(deflate::AddSymbol(lengths, c.uses, c.symbol, c.limit), c.added) << c.name;
    EXPECT_EQ(lengths, c.after) << c.name;
  }
}

TEST(EmptyBlocks, ReachEveryBitRemainderFromEveryOtherAndInflate) {
  for (unsigned start = 0; start < 8; ++start) {
    for (unsigned remainder = 0; remainder < 8; ++remainder) {
      // A fixed block of literals of 9 bits each, to begin at `start`.
      deflate::BitWriter bits;
      deflate::DeflateBlock literals;
      literals.kind = deflate::BlockKind::Fixed;
      literals.literal_lengths = deflate::FixedLiteralLengths();
      literals.distance_lengths = deflate::FixedDistanceLengths();
      // The block takes 3 header bits, 7 for its end and 9 for each literal, as fixed codes give
      // values from 144 to 255 nine bits. Modulo 8 that is 2 + count, so a start of 3 needs one
      // literal, 19 bits, and a start of 2 needs none.
      const unsigned count = (start + 6) % 8;  // 10 + 9 * count bits
      literals.tokens.assign(count, Token{200, 0});
      deflate::WriteBlock(literals, {}, false, bits);
      ASSERT_EQ(bits.bit_size() % 8, start);

      deflate::WriteEmptyBlocks(remainder, bits);
      EXPECT_EQ(bits.bit_size() % 8, remainder) << "from " << start;
      bits.Put(3, 3);  // a final fixed block, empty
      // Seven zero bits are the end-of-block code of the fixed codes.
      bits.Put(0, 7);
      bits.PadToByte();
      // The literals alone must come back, which shows that the empty blocks add no content and
      // leave the next block header where a reader looks for it.
      EXPECT_EQ(Inflate(bits.bytes()), std::string(count, '\xc8')) << "from " << start << " to " << remainder;
    }
  }
}

// A token with distance 0 is a literal, otherwise a length and a distance. In the third case {7,
// 1} writes bytes 1 to 7: the three before the change stay a match, byte 4 becomes '/', and byte
// 5, which would now copy the slash, is written out as 'a'. The last two are literals too, since a
// match needs at least three bytes.
TEST(ByteChange, TokensAroundTheByteAreSplitAndTheRestKept) {
  const struct {
    const char* name;
    std::string content;        // arrange: what the tokens decode to
    std::vector<Token> tokens;  // ...from the block's start at 0
    deflate::ByteChange change;
    std::vector<Token> after;  // check
  } cases[] = {
      {"the literal takes the new value",
       "IBSP.x",
       {{'I', 0}, {'B', 0}, {'S', 0}, {'P', 0}, {'.', 0}, {'x', 0}},
       {4, '/'},
       {{'I', 0}, {'B', 0}, {'S', 0}, {'P', 0}, {'/', 0}, {'x', 0}}},
      {"a match copying the byte keeps the bytes before it",
       "IBSP.IBSP.",
       {{'I', 0}, {'B', 0}, {'S', 0}, {'P', 0}, {'.', 0}, {5, 5}},
       {4, '/'},
       {{'I', 0}, {'B', 0}, {'S', 0}, {'P', 0}, {'/', 0}, {4, 5}, {'.', 0}}},
      {"a match writing the byte, and copying it at once",
       "aaaaaaaa",
       {{'a', 0}, {7, 1}},
       {4, '/'},
       {{'a', 0}, {3, 1}, {'/', 0}, {'a', 0}, {'a', 0}, {'a', 0}}},
      {"the pieces after the byte stay a match",
       "abcdefghabcdefgh",
       {{'a', 0}, {'b', 0}, {'c', 0}, {'d', 0}, {'e', 0}, {'f', 0}, {'g', 0}, {'h', 0}, {8, 8}},
       {2, 'X'},
       {{'a', 0},
        {'b', 0},
        {'X', 0},
        {'d', 0},
        {'e', 0},
        {'f', 0},
        {'g', 0},
        {'h', 0},
        {'a', 0},
        {'b', 0},
        {'c', 0},
        {5, 8}}},
      {"a match that neither writes nor copies the byte stays",
       "IBSP.PPPP",
       {{'I', 0}, {'B', 0}, {'S', 0}, {'P', 0}, {'.', 0}, {'P', 0}, {3, 1}},
       {4, '/'},
       {{'I', 0}, {'B', 0}, {'S', 0}, {'P', 0}, {'/', 0}, {'P', 0}, {3, 1}}},
  };
  for (const auto& c : cases) {
    deflate::DeflateBlock block;
    block.kind = deflate::BlockKind::Fixed;
    block.start = 0;
    block.end = c.content.size();
    block.tokens = c.tokens;
    // The content passed is the old one, from which the bytes that can no longer be copied are
    // taken. The result is false because fixed codes already have a code for every literal, so no
    // lengths had to change.
    EXPECT_FALSE(deflate::ApplyByteChange(block, c.content, c.change)) << c.name;
    EXPECT_EQ(block.tokens, c.after) << c.name;
  }
}

TEST(ByteChange, ADynamicBlockWithoutACodeForTheNewLiteralGetsOne) {
  deflate::DeflateBlock block;
  block.kind = deflate::BlockKind::Dynamic;
  // Two codes of one bit leave no room, so one must split to let '/' in. The dot is still written
  // four times after the change and the end of the block once, so the end's code is the one to
  // grow.
  block.literal_lengths['.'] = 1;
  block.literal_lengths[deflate::kEndOfBlock] = 1;
  block.start = 0;
  block.end = 5;
  block.tokens.assign(5, Token{'.', 0});
  ASSERT_TRUE(deflate::ApplyByteChange(block, ".....", {4, '/'}));
  EXPECT_NE(block.literal_lengths['/'], 0);
  EXPECT_EQ(block.literal_lengths['.'], 1);  // the most used code is left as it was
}

TEST(ByteChange, CrcFollowsTheChangedByteWithoutReadingTheContent) {
  std::mt19937 random(4);
  std::string content(1 << 20, '\0');
  for (char& byte : content) byte = static_cast<char>(random());
  // A byte's effect on the CRC depends on how many bytes follow it, so the offsets run from the
  // first byte, with the whole content behind it, to the last, with none.
  for (const std::size_t offset : {std::size_t{0}, std::size_t{4}, content.size() / 2, content.size() - 1}) {
    std::string changed = content;
    // The XOR with a nonzero value makes the new byte differ from the old whatever the random
    // content holds there.
    changed[offset] = static_cast<char>(changed[offset] ^ 0x5a);
    EXPECT_EQ(
        deflate::CrcAfterByteChange(Crc32(content), content.size(), offset, static_cast<unsigned char>(content[offset]),
                                    static_cast<unsigned char>(changed[offset])),
        Crc32(changed))
        << "at " << offset;
  }
}

}  // namespace
}  // namespace zarnik::test
