#include "deflate_blocks.h"

#include "deflate_error.h"

namespace zarnik::deflate {
namespace {

constexpr unsigned kStoredKind = 0;
constexpr unsigned kFixedKind = 1;
constexpr unsigned kDynamicKind = 2;

// Copies the bits read while it lives into `header`.
class HeaderTap {
 public:
  HeaderTap(BitReader& reader, BitWriter& header) : reader_(reader) { reader_.set_tap(&header); }
  ~HeaderTap() { reader_.set_tap(nullptr); }
  HeaderTap(const HeaderTap&) = delete;
  HeaderTap& operator=(const HeaderTap&) = delete;

 private:
  BitReader& reader_;
};

}  // namespace

BlockDecoder::BlockDecoder(BitReader& reader, std::size_t content_limit)
    : reader_(reader), content_limit_(content_limit) {}

void BlockDecoder::Grow(std::size_t count) {
  if (content_limit_ - content_.size() < count) throw DeflateLimitError("the content is longer than the limit");
}

void BlockDecoder::Next(DeflateBlock& block) {
  Begin(block);
  if (block.kind != BlockKind::Stored) {
    while (NextToken(block)) {
    }
  }
  block.end_bit = reader_.position();
  block.end = content_.size();
}

void BlockDecoder::Begin(DeflateBlock& block) {
  block.start_bit = reader_.position();
  block.start = content_.size();
  block.final = reader_.Read(1) == 1;
  block.tokens.clear();
  block.header.Clear();
  switch (reader_.Read(2)) {
    case kStoredKind:
      block.kind = BlockKind::Stored;
      ReadStored();
      return;
    case kFixedKind:
      block.kind = BlockKind::Fixed;
      // All 288 and 32 codes, so that the codes are complete; the last two
      // of each are refused when they occur.
      block.literal_count = kLiteralSymbols;
      block.distance_count = kDistanceSymbols;
      block.literal_lengths = FixedLiteralLengths();
      block.distance_lengths = FixedDistanceLengths();
      break;
    case kDynamicKind:
      block.kind = BlockKind::Dynamic;
      ReadDynamicHeader(block);
      break;
    default: throw DeflateError("a block has the reserved kind 3");
  }
  literals_.Build(std::span(block.literal_lengths.data(), block.literal_count), true);
  distances_.Build(std::span(block.distance_lengths.data(), block.distance_count), true);
}

void BlockDecoder::ReadStored() {
  reader_.SkipToByte();
  const std::uint32_t length = reader_.Read(16);
  if ((reader_.Read(16) ^ 0xffff) != length) throw DeflateError("a stored block's length fails its check");
  Grow(length);
  for (std::uint32_t i = 0; i < length; ++i) content_.push_back(static_cast<char>(reader_.Read(8)));
}

void BlockDecoder::ReadDynamicHeader(DeflateBlock& block) {
  const HeaderTap tap(reader_, block.header);
  block.literal_count = reader_.Read(5) + kFirstLengthSymbol;
  block.distance_count = reader_.Read(5) + 1;
  const std::size_t code_length_count = reader_.Read(4) + 4;
  if (block.literal_count > kMaxLiteralCount || block.distance_count > kMaxDistanceCount) {
    throw DeflateError("a block's header counts too many codes");
  }
  block.code_length_lengths = {};
  for (std::size_t i = 0; i < code_length_count; ++i) {
    block.code_length_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(reader_.Read(3));
  }
  HuffmanDecoder code_lengths;
  code_lengths.Build(block.code_length_lengths, false);

  // Literal and distance lengths are one sequence, and a repeat may run
  // from one into the other.
  std::array<std::uint8_t, kMaxLiteralCount + kMaxDistanceCount> lengths{};
  const std::size_t total = block.literal_count + block.distance_count;
  for (std::size_t at = 0; at < total;) {
    const unsigned symbol = code_lengths.Decode(reader_);
    if (symbol < 16) {
      lengths[at++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t repeated = 0;
    std::size_t count = 0;
    if (symbol == 16) {
      if (at == 0) throw DeflateError("a block's header repeats a length before the first");
      repeated = lengths[at - 1];
      count = 3 + reader_.Read(2);
    } else if (symbol == 17) {
      count = 3 + reader_.Read(3);
    } else {
      count = 11 + reader_.Read(7);
    }
    if (count > total - at) throw DeflateError("a block's header repeats a length past its end");
    for (; count > 0; --count) lengths[at++] = repeated;
  }
  block.literal_lengths = {};
  block.distance_lengths = {};
  std::copy(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(block.literal_count),
            block.literal_lengths.begin());
  std::copy(lengths.begin() + static_cast<std::ptrdiff_t>(block.literal_count),
            lengths.begin() + static_cast<std::ptrdiff_t>(total), block.distance_lengths.begin());
  if (block.literal_lengths[kEndOfBlock] == 0) throw DeflateError("a block has no code for its end");
}

bool BlockDecoder::NextToken(DeflateBlock& block) {
  const unsigned symbol = literals_.Decode(reader_);
  if (symbol < kEndOfBlock) {
    Grow(1);
    content_.push_back(static_cast<char>(symbol));
    block.tokens.push_back({static_cast<std::uint16_t>(symbol), 0});
    return true;
  }
  if (symbol == kEndOfBlock) return false;
  const unsigned length_symbol = symbol - kFirstLengthSymbol;
  if (length_symbol >= kLengthBase.size()) throw DeflateError("a block has an undefined length code");
  const unsigned length = kLengthBase[length_symbol] + reader_.Read(kLengthExtra[length_symbol]);
  const unsigned distance_symbol = distances_.Decode(reader_);
  if (distance_symbol >= kDistanceBase.size()) throw DeflateError("a block has an undefined distance code");
  const unsigned distance = kDistanceBase[distance_symbol] + reader_.Read(kDistanceExtra[distance_symbol]);
  if (distance > content_.size()) throw DeflateError("a match reaches back before the start");
  Grow(length);
  std::size_t from = content_.size() - distance;
  if (distance >= length) {
    content_.append(content_, from, length);
  } else {
    // Byte by byte: the match copies what it writes itself.
    for (unsigned i = 0; i < length; ++i) content_.push_back(content_[from++]);
  }
  block.tokens.push_back({static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)});
  return true;
}

}  // namespace zarnik::deflate
