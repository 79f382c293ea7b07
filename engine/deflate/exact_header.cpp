#include "exact_header.h"

#include "deflate_constants.h"

#include <algorithm>
#include <array>
#include <span>

namespace zarnik::deflate {
namespace {

constexpr std::size_t kMinLiteralCount = kFirstLengthSymbol;
constexpr std::size_t kMinCodeLengthCount = 4;
constexpr unsigned kCountBits = 5 + 5 + 4;  // HLIT, HDIST, HCLEN
constexpr unsigned kCodeLengthBits = 3;     // each listed length of the code length code

// One symbol of the code length code, with the count of lengths it lists.
struct Step {
  unsigned symbol;
  std::size_t count;
};

// The extra bits of each code length symbol, and the counts it can list.
unsigned ExtraBits(unsigned symbol) { return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0; }
std::size_t LeastCount(unsigned symbol) { return symbol == 16 || symbol == 17 ? 3 : symbol == 18 ? 11 : 1; }
std::size_t MostCount(unsigned symbol) { return symbol == 16 ? 6 : symbol == 17 ? 10 : symbol == 18 ? 138 : 1; }

// For each position of a list of code lengths, the bit totals (up to a
// limit) that the lengths from there to its end can be written in, as one
// bit set per position.
class RunTable {
 public:
  RunTable(std::span<const std::uint8_t> lengths, const CodeLengthLengths& code, std::uint64_t limit)
      : lengths_(lengths),
        code_(code),
        words_(static_cast<std::size_t>(limit / 64 + 1)),
        sets_((lengths.size() + 1) * words_) {
    Set(lengths.size())[0] = 1;
    for (std::size_t at = lengths.size(); at-- > 0;) {
      ForEachStep(at, [&](const Step& step, unsigned bits) {
        ShiftOr(Set(at), Set(at + step.count), bits);
        return false;
      });
    }
  }

  bool Reaches(std::uint64_t bits) const { return Has(0, bits); }

  // Writes the lengths in `bits` bits, which Reaches.
  void Write(std::uint64_t bits, BitWriter& out) const {
    std::array<std::uint16_t, kCodeLengthSymbols> codes{};
    CanonicalCodes(code_, codes);
    for (std::size_t at = 0; at < lengths_.size();) {
      ForEachStep(at, [&](const Step& step, unsigned cost) {
        if (cost > bits || !Has(at + step.count, bits - cost)) return false;
        out.Put(codes[step.symbol], code_[step.symbol]);
        out.Put(static_cast<std::uint32_t>(step.count - LeastCount(step.symbol)), ExtraBits(step.symbol));
        bits -= cost;
        at += step.count;
        return true;
      });
    }
  }

 private:
  // Calls `visit(step, bits)` for each step that may write the lengths from
  // `at` on, until it returns true.
  template <typename Visit>
  void ForEachStep(std::size_t at, Visit visit) const {
    const std::uint8_t value = lengths_[at];
    std::size_t run = 1;
    while (at + run < lengths_.size() && lengths_[at + run] == value) ++run;
    // A repeat of the previous length, which may be a run that began before.
    std::size_t repeat = 0;
    if (at > 0) {
      while (at + repeat < lengths_.size() && lengths_[at + repeat] == lengths_[at - 1]) ++repeat;
    }
    const std::array<std::pair<unsigned, std::size_t>, 4> options = {
        {{18, value == 0 ? run : 0}, {17, value == 0 ? run : 0}, {16, repeat}, {value, 1}}};
    for (const auto& [symbol, available] : options) {
      if (code_[symbol] == 0) continue;
      const unsigned bits = code_[symbol] + ExtraBits(symbol);
      const std::size_t most = std::min(available, MostCount(symbol));
      for (std::size_t count = most; count >= LeastCount(symbol) && count > 0; --count) {
        if (visit(Step{symbol, count}, bits)) return;
      }
    }
  }

  std::span<std::uint64_t> Set(std::size_t at) { return std::span(sets_).subspan(at * words_, words_); }
  bool Has(std::size_t at, std::uint64_t bits) const {
    if (bits / 64 >= words_) return false;
    return ((sets_[at * words_ + static_cast<std::size_t>(bits / 64)] >> (bits % 64)) & 1) != 0;
  }

  // to |= from << shift, dropping what passes the limit; 0 < shift < 64.
  static void ShiftOr(std::span<std::uint64_t> to, std::span<const std::uint64_t> from, unsigned shift) {
    for (std::size_t word = to.size(); word-- > 0;) {
      to[word] |= from[word] << shift;
      if (word > 0) to[word] |= from[word - 1] >> (64 - shift);
    }
  }

  std::span<const std::uint8_t> lengths_;
  const CodeLengthLengths& code_;
  std::size_t words_;
  std::vector<std::uint64_t> sets_;
};

// How many lengths of the code length code a header lists: all up to the
// last that is not 0, in the format's order, and at least 4.
std::size_t LeastCodeLengthCount(const CodeLengthLengths& code) {
  std::size_t count = kCodeLengthSymbols;
  while (count > kMinCodeLengthCount && code[kCodeLengthOrder[count - 1]] == 0) --count;
  return count;
}

// The bits a header takes before its list of code lengths.
std::uint64_t FixedPart(std::size_t code_length_count) { return kCountBits + kCodeLengthBits * code_length_count; }

}  // namespace

HeaderSearch::HeaderSearch(const LiteralLengths& literal, const DistanceLengths& distance,
                           const CodeLengthLengths& code, std::size_t literal_count, std::size_t distance_count)
    : literal_(literal), distance_(distance), code_(code) {
  least_ = {kMinLiteralCount, 1};
  for (std::size_t symbol = 0; symbol < kMaxLiteralCount; ++symbol) {
    if (literal[symbol] != 0) least_.literal = std::max(least_.literal, symbol + 1);
  }
  for (std::size_t symbol = 0; symbol < kMaxDistanceCount; ++symbol) {
    if (distance[symbol] != 0) least_.distance = std::max(least_.distance, symbol + 1);
  }
  original_ = {std::clamp(literal_count, least_.literal, kMaxLiteralCount),
               std::clamp(distance_count, least_.distance, kMaxDistanceCount)};
}

std::vector<HeaderSearch::Counts> HeaderSearch::CountsFor(HeaderDepth depth) const {
  if (depth != HeaderDepth::AllCounts) {
    if (original_.literal == least_.literal && original_.distance == least_.distance) return {original_};
    return {original_, least_};
  }
  std::vector<Counts> all;
  for (std::size_t literal = least_.literal; literal <= kMaxLiteralCount; ++literal) {
    for (std::size_t distance = least_.distance; distance <= kMaxDistanceCount; ++distance) {
      const bool quick = (literal == original_.literal && distance == original_.distance) ||
                         (literal == least_.literal && distance == least_.distance);
      if (!quick) all.push_back({literal, distance});
    }
  }
  return all;
}

std::vector<CodeLengthLengths> HeaderSearch::CodesFor(HeaderDepth depth) const {
  if (depth != HeaderDepth::SwappedCodeLengthCode) return {code_};
  // A swap keeps the code as complete as it was; one that takes a code away
  // from a length the list needs is found to reach nothing.
  std::vector<CodeLengthLengths> swapped;
  for (std::size_t a = 0; a < kCodeLengthSymbols; ++a) {
    for (std::size_t b = a + 1; b < kCodeLengthSymbols; ++b) {
      if (code_[a] == code_[b]) continue;
      CodeLengthLengths code = code_;
      std::swap(code[a], code[b]);
      swapped.push_back(code);
    }
  }
  return swapped;
}

std::vector<std::uint8_t> HeaderSearch::Sequence(Counts counts) const {
  std::vector<std::uint8_t> lengths(literal_.begin(), literal_.begin() + static_cast<std::ptrdiff_t>(counts.literal));
  lengths.insert(lengths.end(), distance_.begin(), distance_.begin() + static_cast<std::ptrdiff_t>(counts.distance));
  return lengths;
}

std::optional<BitWriter> HeaderSearch::Find(BitRange bits, HeaderDepth depth) const {
  if (bits.high < 0) return std::nullopt;
  for (const CodeLengthLengths& code : CodesFor(depth)) {
    const std::size_t least_listed = LeastCodeLengthCount(code);
    if (static_cast<std::int64_t>(FixedPart(least_listed)) > bits.high) continue;
    const std::uint64_t limit = static_cast<std::uint64_t>(bits.high) - FixedPart(least_listed);
    for (const Counts counts : CountsFor(depth)) {
      const std::vector<std::uint8_t> lengths = Sequence(counts);
      const RunTable table(lengths, code, limit);
      for (std::size_t listed = least_listed; listed <= kCodeLengthSymbols; ++listed) {
        const auto fixed = static_cast<std::int64_t>(FixedPart(listed));
        for (std::int64_t total = std::max(bits.low, fixed); total <= bits.high; ++total) {
          if (!table.Reaches(static_cast<std::uint64_t>(total - fixed))) continue;
          BitWriter out;
          out.Put(static_cast<std::uint32_t>(counts.literal - kMinLiteralCount), 5);
          out.Put(static_cast<std::uint32_t>(counts.distance - 1), 5);
          out.Put(static_cast<std::uint32_t>(listed - kMinCodeLengthCount), 4);
          for (std::size_t i = 0; i < listed; ++i) out.Put(code[kCodeLengthOrder[i]], kCodeLengthBits);
          table.Write(static_cast<std::uint64_t>(total - fixed), out);
          return out;
        }
      }
    }
  }
  return std::nullopt;
}

std::vector<bool> HeaderSearch::Lengths(std::uint64_t limit) const {
  std::vector<bool> found(static_cast<std::size_t>(limit + 1));
  const std::size_t least_listed = LeastCodeLengthCount(code_);
  if (FixedPart(least_listed) > limit) return found;
  std::vector<Counts> counts = CountsFor(HeaderDepth::Quick);
  const std::vector<Counts> rest = CountsFor(HeaderDepth::AllCounts);
  counts.insert(counts.end(), rest.begin(), rest.end());
  for (const Counts count : counts) {
    const std::vector<std::uint8_t> lengths = Sequence(count);
    const RunTable table(lengths, code_, limit - FixedPart(least_listed));
    for (std::size_t listed = least_listed; listed <= kCodeLengthSymbols; ++listed) {
      for (std::uint64_t total = FixedPart(listed); total <= limit; ++total) {
        if (table.Reaches(total - FixedPart(listed))) found[static_cast<std::size_t>(total)] = true;
      }
    }
  }
  return found;
}

}  // namespace zarnik::deflate
