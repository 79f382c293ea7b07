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

// The OR of the bit sets of a window of positions that moves towards the
// start of the list: positions enter on the left and leave on the right, in
// the order they entered. Kept as two stacks, so that each position's set
// is ORed in a fixed number of times however wide the window, where a
// window of 128 positions ORed afresh at each step made a long run of
// zeros cost its length squared.
class WindowOr {
 public:
  explicit WindowOr(std::size_t words) : words_(words), entered_or_(words) {}

  void Clear() {
    entered_.clear();
    leaving_.clear();
    leaving_count_ = 0;
    std::fill(entered_or_.begin(), entered_or_.end(), 0);
  }
  bool empty() const { return entered_.empty() && leaving_count_ == 0; }

  void Enter(std::span<const std::uint64_t> set) {
    entered_.insert(entered_.end(), set.begin(), set.end());
    for (std::size_t word = 0; word < words_; ++word) entered_or_[word] |= set[word];
  }

  // The position that entered first leaves.
  void Leave() {
    if (leaving_count_ == 0) {
      // The entered sets, newest first, each ORed with those after it:
      // the top then holds the OR of them all, the oldest.
      const std::size_t count = entered_.size() / words_;
      leaving_.assign(count * words_, 0);
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = (count - 1 - i) * words_;
        for (std::size_t word = 0; word < words_; ++word) {
          leaving_[i * words_ + word] = entered_[from + word] | (i > 0 ? leaving_[(i - 1) * words_ + word] : 0);
        }
      }
      leaving_count_ = count;
      entered_.clear();
      std::fill(entered_or_.begin(), entered_or_.end(), 0);
    }
    --leaving_count_;
  }

  // The OR of the sets of every position in the window.
  void Or(std::vector<std::uint64_t>& out) const {
    out = entered_or_;
    if (leaving_count_ == 0) return;
    const std::size_t top = (leaving_count_ - 1) * words_;
    for (std::size_t word = 0; word < words_; ++word) out[word] |= leaving_[top + word];
  }

 private:
  std::size_t words_;
  std::vector<std::uint64_t> entered_;     // the sets entered since the last move, oldest first
  std::vector<std::uint64_t> entered_or_;  // their OR
  std::vector<std::uint64_t> leaving_;     // the moved sets' ORs, as Leave() made them
  std::size_t leaving_count_ = 0;          // of which the first this many are still in the window
};

// For each position of a list of code lengths, the bit totals (up to a
// limit) that the lengths from there to its end can be written in, as one
// bit set per position.
class RunTable {
 public:
  RunTable(std::span<const std::uint8_t> lengths, const CodeLengthLengths& code, std::uint64_t limit)
      : lengths_(lengths),
        code_(code),
        words_(static_cast<std::size_t>(limit / 64 + 1)),
        sets_((lengths.size() + 1) * words_),
        runs_(lengths.size()) {
    for (std::size_t at = lengths.size(); at-- > 0;) {
      runs_[at] = at + 1 < lengths.size() && lengths[at + 1] == lengths[at] ? runs_[at + 1] + 1 : 1;
    }
    Set(lengths.size())[0] = 1;
    // A run of zeros ends here; the positions that a 17 or an 18 from the
    // current one may go on from (3 to 10 further, or 11 to 138) are in
    // their windows.
    std::size_t zeros_end = lengths.size();
    std::array<WindowOr, 2> reach{WindowOr(words_), WindowOr(words_)};
    std::vector<std::uint64_t> reached(words_);
    for (std::size_t at = lengths.size(); at-- > 0;) {
      ForEachStep(
          at,
          [&](const Step& step, unsigned bits) {
            ShiftInto(at, Set(at + step.count), bits);
            return false;
          },
          false);
      if (lengths[at] != 0) {
        zeros_end = at;
        continue;
      }
      for (const unsigned symbol : {17U, 18U}) {
        WindowOr& window = reach[symbol - 17];
        if (zeros_end == at + 1) window.Clear();  // the run's last zero
        if (at + LeastCount(symbol) <= zeros_end) window.Enter(Set(at + LeastCount(symbol)));
        if (at + MostCount(symbol) + 1 <= zeros_end) window.Leave();
        if (code_[symbol] == 0 || window.empty()) continue;
        window.Or(reached);
        ShiftInto(at, reached, code_[symbol] + ExtraBits(symbol));
      }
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
  // `at` on, until it returns true; those of symbols 17 and 18, which write
  // runs of zeros, only `with_zero_runs`.
  template <typename Visit>
  void ForEachStep(std::size_t at, Visit visit, bool with_zero_runs = true) const {
    const std::uint8_t value = lengths_[at];
    const std::size_t run = runs_[at];
    // A repeat of the previous length, which may be a run that began before.
    const std::size_t repeat = at > 0 && lengths_[at - 1] == value ? run : 0;
    const std::array<std::pair<unsigned, std::size_t>, 4> options = {
        {{18, value == 0 ? run : 0}, {17, value == 0 ? run : 0}, {16, repeat}, {value, 1}}};
    for (const auto& [symbol, available] : options) {
      if (code_[symbol] == 0 || (!with_zero_runs && (symbol == 17 || symbol == 18))) continue;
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

  // Set(at) |= from << shift, dropping what passes the limit; 0 < shift < 64.
  void ShiftInto(std::size_t at, std::span<const std::uint64_t> from, unsigned shift) {
    std::uint64_t* const to = sets_.data() + at * words_;
    const std::uint64_t* const in = from.data();
    for (std::size_t word = words_ - 1; word > 0; --word) to[word] |= in[word] << shift | in[word - 1] >> (64 - shift);
    to[0] |= in[0] << shift;
  }

  std::span<const std::uint8_t> lengths_;
  const CodeLengthLengths& code_;
  std::size_t words_;
  std::vector<std::uint64_t> sets_;
  std::vector<std::size_t> runs_;  // of each position, how many lengths from it on are the same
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
