#include "exact_length.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "block_encoder.h"
#include "block_patch.h"
#include "deflate_blocks.h"
#include "deflate_error.h"
#include "exact_header.h"
#include "exact_reparse.h"
#include "token_change.h"

namespace zarnik::deflate {
namespace {

// As the head's blocks written again whole (see head_rewrite.cpp).
constexpr std::size_t kHeadLimit = 1024 * 1024;
constexpr unsigned kBlockHeaderBits = 3;
// How many other code lengths are tried, and how many tokens around the
// changed ones are parsed another way.
constexpr std::size_t kLengthsTried = 4096;
constexpr std::size_t kReparsedAround = 256;
constexpr std::size_t kMovedAround = 32;
// Headers longer than the original's by more than this are not looked for.
constexpr std::uint64_t kHeaderGrowth = 256;

// One block as decoded, with where each token begins in the stream and in
// the content, and where the last ends (before the end of block).
struct CodedBlock {
  DeflateBlock block;
  std::uint64_t codes_at = 0;  // the first bit past the block's header
  std::vector<std::uint64_t> bits;
  std::vector<std::uint64_t> at;
};

// One stretch of the original's bits and what takes its place.
struct Region {
  std::uint64_t begin_bit;
  std::uint64_t end_bit;
  BitWriter bits;
  std::uint64_t end;  // in the content
  ExactWay way;
};

std::optional<std::vector<CodedBlock>> DecodeHead(const StreamSource& source, std::uint64_t compressed_size,
                                                  std::uint64_t splice_at, std::string& content) {
  BitReader reader(source, compressed_size);
  BlockDecoder decoder(reader, kHeadLimit);
  std::vector<CodedBlock> blocks;
  try {
    while (decoder.content().size() < splice_at) {
      CodedBlock& coded = blocks.emplace_back();
      decoder.Begin(coded.block);
      coded.codes_at = reader.position();
      if (coded.block.kind != BlockKind::Stored) {
        do {
          coded.bits.push_back(reader.position());
          coded.at.push_back(decoder.content().size());
        } while (decoder.NextToken(coded.block));
      }
      coded.block.end_bit = reader.position();
      coded.block.end = decoder.content().size();
      if (coded.block.final && decoder.content().size() < splice_at) return std::nullopt;
    }
  } catch (const DeflateError&) {
    return std::nullopt;
  }
  content = decoder.content();
  return blocks;
}

std::int64_t TokensBits(std::span<const Token> tokens, const LiteralLengths& literal, const DistanceLengths& distance) {
  std::int64_t total = 0;
  for (const Token& token : tokens) total += TokenBits(token, literal, distance);
  return total;
}

// Code lengths the block may be written in.
struct Lengths {
  LiteralLengths literal;
  DistanceLengths distance;
};

// The search for one coded block that writes or copies the byte.
class BlockSearch {
 public:
  BlockSearch(const CodedBlock& coded, const std::string& content, ByteChange change, std::size_t first,
              std::size_t last)
      : coded_(coded), block_(coded.block), content_(content), change_(change), first_(first), last_(last) {
    const std::vector<Token>& tokens = block_.tokens;
    tokens_.assign(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(first));
    for (std::size_t i = first; i <= last; ++i) {
      if (TouchesByte(coded.at[i], tokens[i], change.offset)) {
        RewriteToken(coded.at[i], tokens[i], content, change, tokens_);
      } else {
        tokens_.push_back(tokens[i]);
      }
    }
    rewritten_end_ = tokens_.size();
    tokens_.insert(tokens_.end(), tokens.begin() + static_cast<std::ptrdiff_t>(last + 1), tokens.end());
    at_.push_back(block_.start);
    for (const Token& token : tokens_) at_.push_back(at_.back() + (token.distance == 0 ? 1 : token.length));
    base_ = {block_.literal_lengths, block_.distance_lengths};
    ready_ = GiveCodes();
  }

  std::optional<Region> Run() const {
    if (auto found = Substituted()) return found;
    const bool whole = !same_codes_ || block_.final;
    const std::uint64_t end = coded_.at[last_ + 1];
    if (block_.kind == BlockKind::Dynamic) {
      for (const HeaderDepth depth : {HeaderDepth::Quick, HeaderDepth::AllCounts, HeaderDepth::SwappedCodeLengthCode}) {
        const ExactWay way = !same_codes_                                  ? ExactWay::SymbolLengths
                             : depth == HeaderDepth::SwappedCodeLengthCode ? ExactWay::CodeLengthCode
                                                                           : ExactWay::HeaderRuns;
        if (auto found = Written(base_, tokens_, at_, end, whole, depth, way)) return found;
      }
      if (auto found = OtherLengths()) return found;
    }
    return Reparsed();
  }

  // Whether the block's codes could be given a code for each symbol the new
  // tokens need.
  bool ready() const { return ready_; }

 private:
  // Gives a code to each symbol the new tokens need that has none.
  bool GiveCodes() {
    std::array<std::uint32_t, kLiteralSymbols> uses{};
    for (const Token& token : tokens_) ++uses[token.distance == 0 ? token.length : 257 + LengthSymbol(token.length)];
    ++uses[kEndOfBlock];
    for (std::size_t symbol = 0; symbol < kLiteralSymbols; ++symbol) {
      if (uses[symbol] == 0 || base_.literal[symbol] != 0) continue;
      if (block_.kind != BlockKind::Dynamic || !AddSymbol(base_.literal, uses, symbol, kMaxCodeLength)) return false;
      missing_.push_back(symbol);
    }
    same_codes_ = missing_.empty();
    return true;
  }

  // The new tokens in place of the old, in the block's own codes, and in a
  // final block with its own header where its last byte has room for them.
  std::optional<Region> Substituted() const {
    if (!same_codes_) return std::nullopt;
    const std::int64_t old_bits =
        static_cast<std::int64_t>(coded_.bits[last_ + 1]) - static_cast<std::int64_t>(coded_.bits[first_]);
    const std::span<const Token> changed(tokens_.data() + first_, rewritten_end_ - first_);
    if (TokensBits(changed, base_.literal, base_.distance) == old_bits) {
      Region region{coded_.bits[first_], coded_.bits[last_ + 1], {}, coded_.at[last_ + 1], ExactWay::Substitution};
      const TokenWriter writer(block_);
      for (const Token& token : changed) writer.Write(token, region.bits);
      return region;
    }
    if (!block_.final) return std::nullopt;
    const Layout layout = LayOut(base_, tokens_, at_, block_.end, true);
    const auto header = static_cast<std::int64_t>(block_.header.bit_size());
    if (header < layout.header.low || header > layout.header.high) return std::nullopt;
    return Emit(layout, block_.header, base_, tokens_, ExactWay::Substitution);
  }

  // Where a block written again from its header on begins and ends, and
  // the bits left for its header.
  struct Layout {
    std::uint64_t begin_bit;
    std::uint64_t end_bit;
    std::size_t count;  // of the tokens written
    bool whole;         // through the end of block
    BitRange header;
    std::uint64_t end;  // in the content
  };

  // The block from its header on, written in `lengths` as `tokens` (which
  // write the content from each of `at`): through the end of block when
  // `whole` (in a final block, to anywhere within its last byte), else
  // through the first token that ends where an original one did, at `end`
  // or past it.
  Layout LayOut(const Lengths& lengths, const std::vector<Token>& tokens, const std::vector<std::uint64_t>& at,
                std::uint64_t end, bool whole) const {
    Layout layout{block_.start_bit + kBlockHeaderBits, block_.end_bit, tokens.size(), whole, {0, 0}, block_.end};
    if (!whole) {
      layout.count = static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), end) - at.begin());
      const auto original = std::lower_bound(coded_.at.begin(), coded_.at.end(), end);
      if (at[layout.count] != end || *original != end) throw std::logic_error("a parse ends between tokens");
      layout.end_bit = coded_.bits[static_cast<std::size_t>(original - coded_.at.begin())];
      layout.end = end;
    }
    std::int64_t room = static_cast<std::int64_t>(layout.end_bit - layout.begin_bit) -
                        TokensBits(std::span(tokens.data(), layout.count), lengths.literal, lengths.distance);
    if (whole) room -= lengths.literal[kEndOfBlock];
    layout.header = {room, room};
    if (whole && block_.final) {
      // The padding of the last byte, and the stream's length in bytes with it.
      const std::uint64_t padded = (block_.end_bit + 7) / 8 * 8;
      layout.header = {room + static_cast<std::int64_t>(padded) - 7 - static_cast<std::int64_t>(block_.end_bit),
                       room + static_cast<std::int64_t>(padded - block_.end_bit)};
      layout.end_bit = padded;
    }
    return layout;
  }

  Region Emit(const Layout& layout, const BitWriter& header, const Lengths& lengths, const std::vector<Token>& tokens,
              ExactWay way) const {
    Region region{layout.begin_bit, layout.end_bit, header, layout.end, way};
    DeflateBlock as_written;
    as_written.literal_lengths = lengths.literal;
    as_written.distance_lengths = lengths.distance;
    const TokenWriter writer(as_written);
    for (std::size_t i = 0; i < layout.count; ++i) writer.Write(tokens[i], region.bits);
    if (layout.whole) writer.WriteEnd(region.bits);
    if (layout.whole && block_.final) region.bits.PadToByte();
    return region;
  }

  std::optional<Region> Written(const Lengths& lengths, const std::vector<Token>& tokens,
                                const std::vector<std::uint64_t>& at, std::uint64_t end, bool whole, HeaderDepth depth,
                                ExactWay way) const {
    const Layout layout = LayOut(lengths, tokens, at, end, whole);
    if (block_.kind != BlockKind::Dynamic) {
      if (layout.header.low > 0 || layout.header.high < 0) return std::nullopt;
      return Emit(layout, {}, lengths, tokens, way);
    }
    const std::optional<BitWriter> header = Search(lengths).Find(layout.header, depth);
    if (!header) return std::nullopt;
    return Emit(layout, *header, lengths, tokens, way);
  }

  HeaderSearch Search(const Lengths& lengths) const {
    return {lengths.literal, lengths.distance, block_.code_length_lengths, block_.literal_count, block_.distance_count};
  }

  // Of each header length up to the original's and a little more, whether
  // the block's codes as they now are can be listed in it.
  std::vector<bool> HeaderLengths() const {
    return Search(base_).Lengths(coded_.codes_at - block_.start_bit - kBlockHeaderBits + kHeaderGrowth);
  }

  static bool AnyIn(const std::vector<bool>& found, BitRange range) {
    for (std::int64_t bits = std::max<std::int64_t>(range.low, 0); bits <= range.high; ++bits) {
      if (static_cast<std::size_t>(bits) < found.size() && found[static_cast<std::size_t>(bits)]) return true;
    }
    return false;
  }

  std::optional<Region> OtherLengths() const;
  std::optional<Region> Reparsed() const;

  const CodedBlock& coded_;
  const DeflateBlock& block_;
  const std::string& content_;
  ByteChange change_;
  std::size_t first_;
  std::size_t last_;
  std::vector<Token> tokens_;  // the block's tokens with those from first_ to last_ written anew...
  std::size_t rewritten_end_;  // ...which end here
  std::vector<std::uint64_t> at_;
  Lengths base_;                      // the block's codes, with a code for each symbol the new tokens need
  std::vector<std::size_t> missing_;  // the symbols that had none
  bool same_codes_ = true;
  bool ready_ = false;
};

// Another choice of code lengths for a block: the lengths of two symbols of
// one code swapped, or the symbol that had no code given one by splitting
// another code than AddSymbol chose; and the bits it takes the tokens more.
struct OtherChoice {
  std::int64_t delta;
  bool distance;  // the swap is in the distance code
  std::size_t a;
  std::size_t b;  // split: the symbol that had no code
  bool split;
};

// The symbol counts of a block's tokens and its end.
struct Uses {
  std::array<std::int64_t, kLiteralSymbols> literal{};
  std::array<std::int64_t, kDistanceSymbols> distance{};
};

Uses CountUses(const std::vector<Token>& tokens) {
  Uses uses;
  for (const Token& token : tokens) {
    if (token.distance == 0) {
      ++uses.literal[token.length];
    } else {
      ++uses.literal[257 + LengthSymbol(token.length)];
      ++uses.distance[DistanceSymbol(token.distance)];
    }
  }
  ++uses.literal[kEndOfBlock];
  return uses;
}

// The bits the tokens take more in `lengths` than in `base`.
std::int64_t Delta(const Uses& uses, const LiteralLengths& lengths, const LiteralLengths& base) {
  std::int64_t delta = 0;
  for (std::size_t symbol = 0; symbol < kLiteralSymbols; ++symbol) {
    delta += uses.literal[symbol] * (lengths[symbol] - base[symbol]);
  }
  return delta;
}

// The swaps within the first `count` symbols of one code.
void AddSwaps(std::span<const std::uint8_t> all_lengths, std::span<const std::int64_t> all_uses, std::size_t count,
              bool distance, std::vector<OtherChoice>& out) {
  const std::span<const std::uint8_t> lengths = all_lengths.first(count);
  const std::span<const std::int64_t> uses = all_uses.first(count);
  for (std::size_t a = 0; a < lengths.size(); ++a) {
    for (std::size_t b = a + 1; b < lengths.size(); ++b) {
      if (lengths[a] == lengths[b]) continue;
      // A symbol in use keeps a code.
      if ((lengths[a] == 0 && uses[b] != 0) || (lengths[b] == 0 && uses[a] != 0)) continue;
      out.push_back({(uses[a] - uses[b]) * (lengths[b] - lengths[a]), distance, a, b, false});
    }
  }
}

std::optional<Region> BlockSearch::OtherLengths() const {
  const Uses uses = CountUses(tokens_);
  std::vector<OtherChoice> choices;
  AddSwaps(base_.literal, uses.literal, 286, false, choices);
  AddSwaps(base_.distance, uses.distance, 30, true, choices);
  if (missing_.size() == 1) {
    // From the codes before AddSymbol: each code that could be split.
    const std::size_t symbol = missing_.front();
    const LiteralLengths& before = block_.literal_lengths;
    for (std::size_t other = 0; other < 286; ++other) {
      if (before[other] == 0 || before[other] >= kMaxCodeLength) continue;
      LiteralLengths split = before;
      split[other] = static_cast<std::uint8_t>(split[other] + 1);
      split[symbol] = split[other];
      choices.push_back({Delta(uses, split, base_.literal), false, other, symbol, true});
    }
  }
  std::stable_sort(choices.begin(), choices.end(), [](const OtherChoice& x, const OtherChoice& y) {
    return std::llabs(x.delta) < std::llabs(y.delta);
  });
  if (choices.size() > kLengthsTried) choices.resize(kLengthsTried);
  for (const OtherChoice& choice : choices) {
    Lengths lengths = base_;
    if (choice.split) {
      lengths.literal = block_.literal_lengths;
      lengths.literal[choice.a] = static_cast<std::uint8_t>(lengths.literal[choice.a] + 1);
      lengths.literal[choice.b] = lengths.literal[choice.a];
    } else if (choice.distance) {
      std::swap(lengths.distance[choice.a], lengths.distance[choice.b]);
    } else {
      std::swap(lengths.literal[choice.a], lengths.literal[choice.b]);
    }
    if (auto found = Written(lengths, tokens_, at_, block_.end, true, HeaderDepth::Quick, ExactWay::SymbolLengths)) {
      return found;
    }
  }
  return std::nullopt;
}

std::optional<Region> BlockSearch::Reparsed() const {
  const bool whole = !same_codes_ || block_.final;
  const std::size_t from = first_ > kReparsedAround ? first_ - kReparsedAround : 0;
  const std::size_t to = std::min(tokens_.size(), rewritten_end_ + kReparsedAround);
  const std::size_t near_from = first_ > kMovedAround ? first_ - kMovedAround : 0;
  const std::size_t near_to = std::min(tokens_.size(), rewritten_end_ + kMovedAround);
  // Parsed as the new content, so that a match may copy the new byte too.
  std::string changed = content_;
  changed[change_.offset] = static_cast<char>(change_.value);
  const std::vector<Reparse> reparses =
      Reparses(tokens_, at_, changed, base_.literal, base_.distance, from, to, near_from, near_to);
  const bool dynamic = block_.kind == BlockKind::Dynamic;
  const std::vector<bool> header_lengths = dynamic ? HeaderLengths() : std::vector<bool>{};
  for (const Reparse& reparse : reparses) {
    std::vector<Token> tokens(tokens_.begin(), tokens_.begin() + static_cast<std::ptrdiff_t>(reparse.from));
    tokens.insert(tokens.end(), reparse.tokens.begin(), reparse.tokens.end());
    tokens.insert(tokens.end(), tokens_.begin() + static_cast<std::ptrdiff_t>(reparse.to), tokens_.end());
    std::vector<std::uint64_t> at(at_.begin(), at_.begin() + static_cast<std::ptrdiff_t>(reparse.from + 1));
    for (const Token& token : reparse.tokens) at.push_back(at.back() + (token.distance == 0 ? 1 : token.length));
    at.insert(at.end(), at_.begin() + static_cast<std::ptrdiff_t>(reparse.to + 1), at_.end());
    const std::uint64_t end = std::max(coded_.at[last_ + 1], at_[reparse.to]);
    if (dynamic && !AnyIn(header_lengths, LayOut(base_, tokens, at, end, whole).header)) continue;
    for (const HeaderDepth depth : {HeaderDepth::Quick, HeaderDepth::AllCounts}) {
      if (auto found = Written(base_, tokens, at, end, whole, depth, ExactWay::Reparse)) return found;
      if (!dynamic) break;
    }
  }
  return std::nullopt;
}

// The region that takes the place of the block's bits that write or copy
// the byte, if any; false when there are such bits and no exact encoding
// of them was found.
bool PlanBlock(const CodedBlock& coded, const std::string& content, ByteChange change, std::vector<Region>& out) {
  const DeflateBlock& block = coded.block;
  if (block.kind == BlockKind::Stored) {
    if (block.start <= change.offset && change.offset < block.end) {
      const std::uint64_t bit = block.end_bit - 8 * (block.end - change.offset);
      Region& region = out.emplace_back(Region{bit, bit + 8, {}, change.offset + 1, ExactWay::Substitution});
      region.bits.Put(change.value, 8);
    }
    return true;
  }
  std::size_t first = block.tokens.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < block.tokens.size(); ++i) {
    if (!TouchesByte(coded.at[i], block.tokens[i], change.offset)) continue;
    first = std::min(first, i);
    last = i;
  }
  if (first == block.tokens.size()) return true;
  const BlockSearch search(coded, content, change, first, last);
  if (!search.ready()) return false;
  std::optional<Region> region = search.Run();
  if (!region) return false;
  out.push_back(std::move(*region));
  return true;
}

}  // namespace

std::optional<NewHead> ExactLengthHead(const StreamSource& source, std::uint64_t compressed_size, ByteChange change) {
  const std::uint64_t splice_at = change.offset + kWindowSize + 1;
  std::string content;
  const std::optional<std::vector<CodedBlock>> blocks = DecodeHead(source, compressed_size, splice_at, content);
  if (!blocks) return std::nullopt;
  std::vector<Region> regions;
  for (const CodedBlock& coded : *blocks) {
    if (!PlanBlock(coded, content, change, regions)) return std::nullopt;
  }
  if (regions.empty()) return std::nullopt;  // nothing writes the byte: not a stream this reads right

  NewHead head;
  std::uint64_t kept_bit = 0;
  ExactWay way = ExactWay::Substitution;
  for (const Region& region : regions) {
    if (!CopyBits(source, kept_bit, region.begin_bit, head.bits)) return std::nullopt;
    head.bits.Append(region.bits);
    kept_bit = region.end_bit;
    way = std::max(way, region.way);
  }
  if (head.bits.bit_size() != kept_bit) throw std::logic_error("an exact head is not the length it replaces");
  head.end_bit = kept_bit;
  head.kept_content = std::max(regions.back().end, splice_at);
  head.old_value = static_cast<unsigned char>(content[change.offset]);
  head.exact = way;
  return head;
}

}  // namespace zarnik::deflate
