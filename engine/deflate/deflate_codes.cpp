#include "deflate_codes.h"

#include <algorithm>

namespace zarnik::deflate {

const LiteralLengths& FixedLiteralLengths() {
  static const LiteralLengths lengths = [] {
    LiteralLengths fixed{};
    std::fill(fixed.begin(), fixed.begin() + 144, std::uint8_t{8});
    std::fill(fixed.begin() + 144, fixed.begin() + 256, std::uint8_t{9});
    std::fill(fixed.begin() + 256, fixed.begin() + 280, std::uint8_t{7});
    std::fill(fixed.begin() + 280, fixed.end(), std::uint8_t{8});
    return fixed;
  }();
  return lengths;
}

const DistanceLengths& FixedDistanceLengths() {
  static const DistanceLengths lengths = [] {
    DistanceLengths fixed{};
    fixed.fill(5);
    return fixed;
  }();
  return lengths;
}

namespace {

// Each length's symbol, and each distance's: directly up to 256, by its
// 128th part above, as in zlib's deflate.
struct SymbolTables {
  std::array<std::uint8_t, 259> length{};
  std::array<std::uint8_t, 256> near{};
  std::array<std::uint8_t, 256> far{};
};

const SymbolTables& Tables() {
  static const SymbolTables tables = [] {
    SymbolTables made;
    for (unsigned symbol = 0; symbol + 1 < kLengthBase.size(); ++symbol) {
      for (unsigned length = kLengthBase[symbol]; length < kLengthBase[symbol + 1]; ++length) {
        made.length[length] = static_cast<std::uint8_t>(symbol);
      }
    }
    made.length[258] = 28;
    for (unsigned symbol = 0; symbol < kDistanceBase.size(); ++symbol) {
      const unsigned end = kDistanceBase[symbol] + (1U << kDistanceExtra[symbol]);
      for (unsigned distance = kDistanceBase[symbol]; distance < end; ++distance) {
        if (distance <= 256) made.near[distance - 1] = static_cast<std::uint8_t>(symbol);
        if (distance > 256) made.far[(distance - 1) >> 7] = static_cast<std::uint8_t>(symbol);
      }
    }
    return made;
  }();
  return tables;
}

}  // namespace

unsigned LengthSymbol(unsigned length) { return Tables().length[length]; }

unsigned DistanceSymbol(unsigned distance) {
  return distance <= 256 ? Tables().near[distance - 1] : Tables().far[(distance - 1) >> 7];
}

void CanonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes) {
  std::array<unsigned, kMaxCodeLength + 1> count{};
  for (const std::uint8_t length : lengths) ++count[length];
  count[0] = 0;
  std::array<unsigned, kMaxCodeLength + 2> next{};
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) next[length + 1] = (next[length] + count[length]) << 1;
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) {
      codes[symbol] = 0;
      continue;
    }
    // The code's bits reversed in all 16 places, then moved down to its length.
    unsigned code = next[length]++;
    code = ((code & 0x5555) << 1) | ((code >> 1) & 0x5555);
    code = ((code & 0x3333) << 2) | ((code >> 2) & 0x3333);
    code = ((code & 0x0f0f) << 4) | ((code >> 4) & 0x0f0f);
    code = ((code & 0x00ff) << 8) | ((code >> 8) & 0x00ff);
    codes[symbol] = static_cast<std::uint16_t>(code >> (16 - length));
  }
}

bool AddSymbol(std::span<std::uint8_t> lengths, std::span<const std::uint32_t> uses, std::size_t symbol,
               unsigned limit) {
  // The room each code takes, in units of 2^-limit of the whole.
  const std::uint32_t whole = std::uint32_t{1} << limit;
  std::uint32_t taken = 0;
  for (const std::uint8_t length : lengths) {
    if (length != 0) taken += whole >> length;
  }
  if (taken < whole) {
    unsigned length = 1;
    while ((whole >> length) > whole - taken) ++length;
    lengths[symbol] = static_cast<std::uint8_t>(length);
    return true;
  }
  std::size_t cheapest = lengths.size();
  for (std::size_t candidate = 0; candidate < lengths.size(); ++candidate) {
    const unsigned length = lengths[candidate];
    if (length == 0 || length >= limit) continue;
    if (cheapest == lengths.size() || uses[candidate] < uses[cheapest] ||
        (uses[candidate] == uses[cheapest] && length > lengths[cheapest])) {
      cheapest = candidate;
    }
  }
  if (cheapest == lengths.size()) return false;
  ++lengths[cheapest];
  lengths[symbol] = lengths[cheapest];
  return true;
}

}  // namespace zarnik::deflate
