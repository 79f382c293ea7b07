// The splice at the stream's exact length: on every deflated map of
// Debian's OpenArena and Nexuiz packs, and on streams made to be hard for
// it, each new stream inflated whole by zlib, of the original's size, and
// the original's own bytes past its head.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <iostream>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "deflate/deflate_streams.h"
#include "support/case_name.h"
#include "support/raw_deflate.h"
#include "zip/raw_entries.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

constexpr deflate::ByteChange kUpgrade{4, '/'};
constexpr deflate::ByteChange kRevert{4, '.'};

// What is wrong with `outcome` as an exact splice of `stream`: "" when
// nothing is.
std::string ExactProblem(const std::string& stream, const SpliceOutcome& outcome) {
  if (!outcome.problems.empty()) return outcome.problems;
  if (!outcome.exact) return "not at the exact length";
  if (outcome.stream.size() != stream.size()) return "exact, but its size changed";
  if (!outcome.stream.ends_with(std::string_view(stream).substr(stream.size() - outcome.kept))) {
    return "exact, but its kept bytes differ";
  }
  return "";
}

const char* WayName(deflate::ExactWay way) {
  switch (way) {
    case deflate::ExactWay::Substitution: return "substitution";
    case deflate::ExactWay::HeaderRuns: return "header runs";
    case deflate::ExactWay::CodeLengthCode: return "code length code";
    case deflate::ExactWay::SymbolLengths: return "symbol lengths";
    case deflate::ExactWay::Reparse: return "re-parse";
  }
  return "";
}

struct Pack {
  std::string name;
  fs::path path;        // arrange: a pack of a Debian package...
  std::string package;  // ...which may not be installed
};

std::ostream& operator<<(std::ostream& out, const Pack& p) { return out << p.name; }

class ExactOnShippedMaps : public testing::TestWithParam<Pack> {};

// The maps the search does not yet find an exact length for, which take
// the other ways: one whose match of the byte adds 7 bits that no header
// of its codes, and no swap of two of its symbols' lengths, takes back;
// and one too small to splice at all.
const std::vector<std::string> kNotExact = {"maps/oa_koth2.bsp", "maps/_init/_init.bsp"};

// Each map upgrades at its exact length, and where the upgrade only put
// the new literal in place of the old, the revert gives back the original
// stream byte for byte.
TEST_P(ExactOnShippedMaps, EveryMapKeepsItsLengthAndASubstitutionRevertsToTheOriginal) {
  if (!fs::exists(GetParam().path)) GTEST_SKIP() << "the " << GetParam().package << " package is not installed";
  std::array<int, 5> ways{};
  int maps = 0;
  for (const RawEntry& entry : ReadRawEntries(GetParam().path)) {
    if (entry.method != Z_DEFLATED || !entry.name.ends_with(".bsp")) continue;
    SCOPED_TRACE(entry.name);
    ++maps;
    std::string content = Inflate(entry.data);
    ASSERT_EQ(content.substr(0, 5), "IBSP.");
    const SpliceOutcome upgraded = SpliceAndCheck(entry.data, content, kUpgrade);
    if (std::find(kNotExact.begin(), kNotExact.end(), entry.name) != kNotExact.end()) {
      EXPECT_FALSE(upgraded.exact.has_value());
      continue;
    }
    ASSERT_EQ(ExactProblem(entry.data, upgraded), "");
    ++ways[static_cast<std::size_t>(*upgraded.exact)];
    if (*upgraded.exact != deflate::ExactWay::Substitution) continue;
    content[4] = '/';
    const SpliceOutcome reverted = SpliceAndCheck(upgraded.stream, content, kRevert);
    ASSERT_EQ(reverted.problems, "");
    EXPECT_TRUE(reverted.stream == entry.data);
  }
  std::cout << GetParam().name << ": " << maps << " deflated maps; exact:";
  for (std::size_t way = 0; way < ways.size(); ++way) {
    std::cout << (way == 0 ? " " : ", ") << ways[way] << " by " << WayName(static_cast<deflate::ExactWay>(way));
  }
  std::cout << '\n';
}

INSTANTIATE_TEST_SUITE_P(
    Packs, ExactOnShippedMaps,
    testing::Values(Pack{"pak1_maps", "/usr/share/games/openarena/baseoa/pak1-maps.pk3", "openarena-081-maps"},
                    Pack{"pak6_patch088", "/usr/share/games/openarena/baseoa/pak6-patch088.pk3", "openarena-088-data"},
                    Pack{"oacmp_volume1", "/usr/share/games/openarena/baseoa/z_oacmp-volume1-v3.pk3",
                         "openarena-oacmp1"},
                    Pack{"nexuiz_data", "/usr/share/games/nexuiz/data/data.pk3", "nexuiz-data"}),
    CaseName());

// A map's first bytes, then `size` bytes in all of what `fill` gives.
std::string MapLike(std::size_t size, const std::function<char(std::size_t)>& fill) {
  std::string content = "IBSP.";
  while (content.size() < size) content.push_back(fill(content.size()));
  return content;
}

// Words, and a slash only where `slashes` says, so that the block's code
// gives '.' and '/' their longest codes or '/' none.
std::string Words(std::size_t size, bool slashes) {
  const std::string words[] = {"lump ", "face ", "brush ", "plane ", "leaf ", "node ", "vertex ", "shader "};
  std::mt19937 random(48);
  std::string text = "IBSP.";
  while (text.size() < size) text += words[random() % 8];
  if (slashes) text[size / 2] = '/';
  text.resize(size);
  return text;
}

struct HardStream {
  std::string name;
  std::string content;  // arrange: deflated by zlib at `level` with `strategy`...
  int level;
  int strategy;
  std::vector<std::size_t> block_ends;  // ...ending blocks here
  int memory_level;
  bool exact;  // check: whether the search finds the exact length, or leaves the stream to the other ways
};

std::ostream& operator<<(std::ostream& out, const HardStream& c) { return out << c.name; }

class ExactOnHardStreams : public testing::TestWithParam<HardStream> {};

TEST_P(ExactOnHardStreams, KeepTheirLengthAndInflateToTheChangedContent) {
  const HardStream& c = GetParam();
  const std::string stream = Deflate(c.content, c.level, c.strategy, c.block_ends, c.memory_level);
  const SpliceOutcome outcome = SpliceAndCheck(stream, c.content, kUpgrade);
  if (c.exact) {
    EXPECT_EQ(ExactProblem(stream, outcome), "");
  } else {
    EXPECT_FALSE(outcome.exact.has_value());
  }
}

// The byte copied by matches: the map's first bytes again and again.
std::string Repeated(std::size_t size) {
  return MapLike(size, [](std::size_t at) { return at % 64 < 8 ? "IBSP.\0\0\0"[at % 8] : "abcdefgh"[at % 7]; });
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ExactOnHardStreams,
    testing::Values(
        HardStream{"a_first_block_of_a_few_bytes", Words(200'000, true), 9, Z_DEFAULT_STRATEGY, {6}, 8, true},
        HardStream{"a_first_block_of_a_few_bytes_fixed", Words(200'000, true), 9, Z_FIXED, {8}, 8, true},
        HardStream{"no_code_for_the_slash", Words(200'000, false), 9, Z_DEFAULT_STRATEGY, {60'000}, 8, false},
        HardStream{"no_code_for_the_slash_huffman_only", Words(200'000, false), 9, Z_HUFFMAN_ONLY, {}, 8, false},
        HardStream{
            "dot_and_slash_with_the_longest_codes", Words(200'000, true), 9, Z_DEFAULT_STRATEGY, {60'000}, 8, false},
        HardStream{"the_byte_copied_by_matches", Repeated(200'000), 9, Z_DEFAULT_STRATEGY, {50'000}, 8, false},
        HardStream{"the_byte_copied_by_matches_in_fixed_codes", Repeated(200'000), 9, Z_FIXED, {50'000}, 8, false},
        HardStream{"the_byte_copied_by_matches_huffman_filtered", Repeated(200'000), 1, Z_FILTERED, {40'000}, 8, false},
        HardStream{"one_final_block_with_padding", Words(60'000, true), 9, Z_DEFAULT_STRATEGY, {}, 9, true},
        HardStream{"one_final_block_copying_the_byte", Repeated(60'000), 9, Z_DEFAULT_STRATEGY, {}, 9, false}),
    CaseName());

}  // namespace
}  // namespace zarnik::test
