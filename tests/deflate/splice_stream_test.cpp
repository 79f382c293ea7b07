// The splice on streams made for one edge case each: where the blocks end,
// what the byte's neighbours are, what the blocks' codes hold.

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <variant>

#include "deflate/deflate_streams.h"
#include "engine/deflate/block_encoder.h"
#include "engine/deflate/splice_check.h"
#include "engine/deflate/stream_splice.h"
#include "support/case_name.h"
#include "support/raw_deflate.h"

namespace zarnik::test {
namespace {

using deflate::SpliceFallback;

constexpr deflate::ByteChange kUpgrade{4, '/'};

// A map's first bytes, then `size` bytes in all of what `fill` gives.
std::string MapLike(std::size_t size, const std::function<char(std::size_t)>& fill) {
  std::string content = "IBSP.";
  while (content.size() < size) content.push_back(fill(content.size()));
  return content;
}

std::string Random(std::size_t size) {
  std::mt19937 random(46);
  return MapLike(size, [&](std::size_t) { return static_cast<char>(random() & 0xff); });
}

// Words without a slash, so that a block of them has no code for one.
std::string Text(std::size_t size) {
  const std::string words[] = {"lump ", "face ", "brush ", "plane ", "leaf ", "node ", "vertex ", "shader "};
  std::mt19937 random(47);
  std::string text = "IBSP.";
  while (text.size() < size) text += words[random() % 8];
  text.resize(size);
  return text;
}

struct Made {
  std::string content;
  std::string stream;
};

// Fixed blocks written by hand: one of literals up to `boundary`, one that
// begins with a match copying the byte from the farthest a match reaches,
// 32768 bytes back, and a final empty one.
Made MatchAtTheFarthest(std::size_t boundary) {
  std::string content = Random(boundary);
  deflate::BitWriter bits;
  deflate::DeflateBlock block;
  block.kind = deflate::BlockKind::Fixed;
  block.literal_lengths = deflate::FixedLiteralLengths();
  block.distance_lengths = deflate::FixedDistanceLengths();
  for (const char byte : content) block.tokens.push_back({static_cast<unsigned char>(byte), 0});
  deflate::WriteBlock(block, {}, false, bits);
  block.tokens = {{20, 32768}};
  for (int i = 0; i < 20; ++i) content.push_back(content[content.size() - 32768]);
  for (int i = 0; i < 5000; ++i) {
    block.tokens.push_back({static_cast<std::uint16_t>(i & 0x7f), 0});
    content.push_back(static_cast<char>(i & 0x7f));
  }
  deflate::WriteBlock(block, {}, false, bits);
  bits.Put(3, 3);  // final, fixed
  bits.Put(0, 7);  // end of block
  bits.PadToByte();
  return {content, bits.bytes()};
}

Made Deflated(std::string content, int level, int strategy, std::vector<std::size_t> block_ends) {
  std::string stream = Deflate(content, level, strategy, block_ends);
  return {std::move(content), std::move(stream)};
}

struct EdgeCase {
  std::string name;
  std::function<Made()> make;              // arrange
  std::optional<SpliceFallback> fallback;  // check: none when the splice applies
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& c) { return out << c.name; }

class SpliceEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(SpliceEdge, SplicesRightOrFallsBackForItsReason) {
  const EdgeCase& c = GetParam();
  const Made made = c.make();
  if (c.fallback) {
    const auto outcome = deflate::SpliceByteChange(SourceOver(made.stream), made.stream.size(), made.content.size(),
                                                   Crc32(made.content), kUpgrade);
    ASSERT_TRUE(std::holds_alternative<SpliceFallback>(outcome));
    EXPECT_EQ(std::get<SpliceFallback>(outcome), *c.fallback);
  } else {
    ASSERT_EQ(Inflate(made.stream), made.content);
    EXPECT_EQ(SpliceAndCheck(made.stream, made.content, kUpgrade).problems, "");
  }
}

const EdgeCase kEdgeCases[] = {
    {"stored_blocks_in_the_head", [] { return Deflated(Random(200'000), 0, Z_DEFAULT_STRATEGY, {}); }, {}},
    {"stored_blocks_after_coded_ones", [] { return Deflated(Random(200'000), 9, Z_DEFAULT_STRATEGY, {40'000}); }, {}},
    {"a_match_writes_the_byte",
     [] { return Deflated(MapLike(200'000, [](std::size_t) { return 'a'; }), 9, Z_DEFAULT_STRATEGY, {50'000}); },
     {}},
    {"a_match_copies_the_byte",
     [] {
       std::string content = Random(100'000);
       content.replace(30'000, 32, content, 0, 32);
       return Deflated(content, 9, Z_DEFAULT_STRATEGY, {40'000, 80'000});
     },
     {}},
    {"a_match_copies_the_byte_from_32_KiB_back_past_a_boundary_a_byte_short",
     [] { return MatchAtTheFarthest(32'772); },
     {}},
    {"the_first_boundary_exactly_a_window_past_the_byte", [] { return MatchAtTheFarthest(32'773); }, {}},
    {"no_code_for_the_new_literal", [] { return Deflated(Text(200'000), 9, Z_DEFAULT_STRATEGY, {40'000}); }, {}},
    {"no_code_for_the_new_literal_huffman_only", [] { return Deflated(Text(200'000), 9, Z_HUFFMAN_ONLY, {}); }, {}},
    {"no_boundary_past_the_window_patched_in_its_block",
     [] {
       return Deflated(MapLike(300'000, [](std::size_t at) { return "abcdefgh"[at % 8]; }), 9, Z_DEFAULT_STRATEGY,
                       {1'000});
     },
     {}},
    {"no_boundary_past_the_window_and_no_code_for_the_new_literal",
     [] {
       std::string content = Text(20'000);
       while (content.size() < 300'000) content += "abcdefgh";
       return Deflated(content, 9, Z_DEFAULT_STRATEGY, {20'000});
     },
     SpliceFallback::NoBoundaryPastWindow},
    {"a_small_map", [] { return Deflated(Random(20'000), 9, Z_DEFAULT_STRATEGY, {}); },
     SpliceFallback::NoBoundaryPastWindow},
    {"a_first_block_past_the_memory_limit",
     [] {
       return Deflated(MapLike(3'000'000, [](std::size_t at) { return "ab"[at % 2]; }), 9, Z_DEFAULT_STRATEGY,
                       {2'000'000});
     },
     SpliceFallback::HeadTooLong},
    {"cut_short_in_the_head",
     [] {
       Made made = Deflated(Random(200'000), 6, Z_DEFAULT_STRATEGY, {40'000});
       made.stream.resize(10'000);
       return made;
     },
     SpliceFallback::NotSpliceable},
    {"not_deflate",
     [] {
       return Made{Random(100'000), std::string(1'000, '\xff')};
     },
     SpliceFallback::NotSpliceable},
};

INSTANTIATE_TEST_SUITE_P(Streams, SpliceEdge, testing::ValuesIn(kEdgeCases), CaseName());

// The check as the archive's writer runs it on the stream it wrote, read
// back: a written stream passes, one with a bit changed in the head or in
// the kept bytes it covers fails.
TEST(SpliceCheck, PassesTheStreamAsSplicedAndFailsOneChangedWhereItLooks) {
  std::mt19937 random(15);
  const std::string content =
      MapLike(200'000, [&](std::size_t at) { return "lump face /brush"[(at + random() % 3) % 16]; });
  const std::string original = Deflate(content, 9, Z_DEFAULT_STRATEGY);
  const auto outcome =
      deflate::SpliceByteChange(SourceOver(original), original.size(), content.size(), Crc32(content), kUpgrade);
  ASSERT_TRUE(std::holds_alternative<deflate::SplicedStream>(outcome));
  const auto& spliced = std::get<deflate::SplicedStream>(outcome);
  const std::string written = spliced.head + original.substr(spliced.kept_from);

  const struct {
    const char* name;
    std::size_t flipped;  // arrange: the byte of the written stream with a bit changed, or none
    bool passes;          // check
  } cases[] = {
      {"as written", std::string::npos, true},
      {"in the head", spliced.head.size() / 2, false},
      {"in the first kept byte", spliced.head.size(), false},
      {"in the kept bytes, within a window of the byte", spliced.head.size() + 2'000, false},
  };
  for (const auto& c : cases) {
    std::string read_back = written;
    if (c.flipped != std::string::npos) read_back[c.flipped] = static_cast<char>(read_back[c.flipped] ^ 0x10);
    EXPECT_EQ(deflate::SpliceDecodesRight(SourceOver(original), original.size(), SourceOver(read_back),
                                          read_back.size(), kUpgrade, spliced.kept_content),
              c.passes)
        << c.name;
  }
}

}  // namespace
}  // namespace zarnik::test
