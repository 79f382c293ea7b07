#pragma once

// A dynamic block's header written again at a length chosen to the bit.
// The same code lengths can be listed in many ways: each run of a length as
// single lengths or with the repeat symbols 16, 17 and 18, with trailing
// unused codes counted or not (HLIT, HDIST), with unused lengths of the code
// length code listed or not (HCLEN), and with another code length code. The
// lengths each way takes are found by a dynamic programme over the list,
// from its end, of the bit totals that its rest can take.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bit_writer.h"
#include "deflate_codes.h"

namespace zarnik::deflate {

// The bit lengths a part of a stream may take, both ends included.
struct BitRange {
  std::int64_t low;
  std::int64_t high;
};

// How far a search goes, each further than the one before and taking more
// time: the block's own code length code with the counts of codes it had
// and the fewest it needs; the same with every count; the code length code
// with two of its lengths swapped, with the two counts of the first.
enum class HeaderDepth { Quick, AllCounts, SwappedCodeLengthCode };

class HeaderSearch {
 public:
  // The codes a header is to list; `code` is the code length code the
  // original header had, `literal_count` and `distance_count` its counts.
  HeaderSearch(const LiteralLengths& literal, const DistanceLengths& distance, const CodeLengthLengths& code,
               std::size_t literal_count, std::size_t distance_count);

  // A header, from HLIT to the last code length, whose length is in `bits`,
  // searched for as `depth` says (that depth only), or none.
  std::optional<BitWriter> Find(BitRange bits, HeaderDepth depth) const;

  // Of each length from 0 to `limit`, whether a search of depth AllCounts
  // finds a header of that length.
  std::vector<bool> Lengths(std::uint64_t limit) const;

 private:
  struct Counts {
    std::size_t literal;
    std::size_t distance;
  };
  std::vector<Counts> CountsFor(HeaderDepth depth) const;
  std::vector<CodeLengthLengths> CodesFor(HeaderDepth depth) const;
  std::vector<std::uint8_t> Sequence(Counts counts) const;

  LiteralLengths literal_;
  DistanceLengths distance_;
  CodeLengthLengths code_;
  Counts least_{};     // the fewest codes the lengths need
  Counts original_{};  // as the original header had them, or the least where it had fewer
};

}  // namespace zarnik::deflate
