#include "block_patch.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "block_encoder.h"
#include "deflate_blocks.h"
#include "deflate_error.h"
#include "token_change.h"

namespace zarnik::deflate {
namespace {

// How many tokens past the changed ones may be split to even the length out.
constexpr std::size_t kEvenOutTokens = 4096;
constexpr std::size_t kLiteralsAtMost = 16;  // a match written as literals instead

// One block of the stream, decoded up to a window past the byte at most.
struct HeadBlock {
  DeflateBlock block;
  std::vector<std::uint64_t> bits;  // where each token begins in the stream, and where the last ends...
  std::vector<std::uint64_t> at;    // ...and in the content
};

// The blocks up to a window past the byte at `offset`; none when a stored
// one holds the byte.
std::optional<std::vector<HeadBlock>> DecodeHead(const StreamSource& source, std::uint64_t compressed_size,
                                                 std::uint64_t offset, std::uint64_t splice_at, std::string& content) {
  BitReader reader(source, compressed_size);
  BlockDecoder decoder(reader, splice_at + kMaxMatch);
  std::vector<HeadBlock> blocks;
  try {
    while (decoder.content().size() < splice_at) {
      HeadBlock& head = blocks.emplace_back();
      decoder.Begin(head.block);
      if (head.block.kind == BlockKind::Stored) {
        // Kept as it is, unless it holds the byte.
        if (head.block.start <= offset && offset < decoder.content().size()) return std::nullopt;
        continue;
      }
      for (;;) {
        head.bits.push_back(reader.position());
        head.at.push_back(decoder.content().size());
        if (decoder.content().size() >= splice_at || !decoder.NextToken(head.block)) break;
      }
      if (head.block.final && decoder.content().size() < splice_at) return std::nullopt;
    }
  } catch (const DeflateError&) {
    return std::nullopt;
  }
  content = decoder.content();
  return blocks;
}

// Another way to write one match: split in two at `split`, or (split 0)
// as literals, taking `delta` bits more.
struct Alternative {
  unsigned split;
  int delta;
};

// What `bits` more leave over whole bytes, 0 to 7.
unsigned Remainder(int bits) { return static_cast<unsigned>((bits % 8 + 8) % 8); }

// The cheapest alternative for each remainder of its delta over whole
// bytes that is not 0.
std::vector<Alternative> AlternativesFor(const Token& token, std::uint64_t at, const std::string& content,
                                         const TokenWriter& writer) {
  std::array<std::optional<Alternative>, 8> best;
  const auto offer = [&](Alternative alternative) {
    auto& slot = best[Remainder(alternative.delta)];
    if (!slot || alternative.delta < slot->delta) slot = alternative;
  };
  const int cost = static_cast<int>(writer.Cost(token));
  for (unsigned split = kMinMatch; split + kMinMatch <= token.length; ++split) {
    const Token head{static_cast<std::uint16_t>(split), token.distance};
    const Token tail{static_cast<std::uint16_t>(token.length - split), token.distance};
    if (!writer.CanWrite(head) || !writer.CanWrite(tail)) continue;
    offer({split, static_cast<int>(writer.Cost(head) + writer.Cost(tail)) - cost});
  }
  if (token.length <= kLiteralsAtMost) {
    int literals = 0;
    bool writable = true;
    for (std::uint64_t byte = at; byte < at + token.length && writable; ++byte) {
      const Token literal{static_cast<unsigned char>(content[byte]), 0};
      writable = writer.CanWrite(literal);
      if (writable) literals += static_cast<int>(writer.Cost(literal));
    }
    if (writable) offer({0, literals - cost});
  }
  std::vector<Alternative> alternatives;
  for (std::size_t remainder = 1; remainder < 8; ++remainder) {
    if (best[remainder]) alternatives.push_back(*best[remainder]);
  }
  return alternatives;
}

void WriteAlternative(const Token& token, std::uint64_t at, const std::string& content, const Alternative& alternative,
                      std::vector<Token>& out) {
  if (alternative.split == 0) {
    for (std::uint64_t byte = at; byte < at + token.length; ++byte) {
      out.push_back({static_cast<unsigned char>(content[byte]), 0});
    }
    return;
  }
  out.push_back({static_cast<std::uint16_t>(alternative.split), token.distance});
  out.push_back({static_cast<std::uint16_t>(token.length - alternative.split), token.distance});
}

// Which of the tokens from `from` on to write another way so that `delta`
// more bits become whole bytes: for each token tried, how each remainder
// is first reached (from which remainder, by which alternative; none: the
// token as it is).
struct Step {
  std::vector<Alternative> alternatives;
  std::array<unsigned, 8> from{};
  std::array<int, 8> choice{};
};

std::optional<std::vector<Token>> EvenOut(const HeadBlock& block, const std::string& content, std::size_t from,
                                          int delta, const TokenWriter& writer, std::size_t& end) {
  std::array<bool, 8> reached{};
  reached[Remainder(delta)] = true;
  std::vector<Step> steps;
  const std::size_t tokens = block.block.tokens.size();
  end = from;
  while (!reached[0]) {
    if (end == tokens || end - from == kEvenOutTokens) return std::nullopt;
    const Token& token = block.block.tokens[end];
    Step step;
    if (token.distance != 0) step.alternatives = AlternativesFor(token, block.at[end], content, writer);
    std::array<bool, 8> next = reached;
    for (unsigned remainder = 0; remainder < 8; ++remainder) {
      step.from[remainder] = remainder;
      step.choice[remainder] = -1;
    }
    for (unsigned remainder = 0; remainder < 8; ++remainder) {
      if (!reached[remainder]) continue;
      for (std::size_t i = 0; i < step.alternatives.size(); ++i) {
        const unsigned to = Remainder(static_cast<int>(remainder) + step.alternatives[i].delta);
        if (next[to]) continue;
        next[to] = true;
        step.from[to] = remainder;
        step.choice[to] = static_cast<int>(i);
      }
    }
    reached = next;
    steps.push_back(std::move(step));
    ++end;
  }
  std::vector<int> choices(steps.size());
  unsigned remainder = 0;
  for (std::size_t i = steps.size(); i-- > 0;) {
    choices[i] = steps[i].choice[remainder];
    remainder = steps[i].from[remainder];
  }
  std::vector<Token> written;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Token& token = block.block.tokens[from + i];
    if (choices[i] < 0) {
      written.push_back(token);
    } else {
      WriteAlternative(token, block.at[from + i], content, steps[i].alternatives[static_cast<std::size_t>(choices[i])],
                       written);
    }
  }
  return written;
}

// The tokens of one block that are written anew, and the bits of the
// original they take the place of.
struct Region {
  std::uint64_t begin_bit;
  std::uint64_t end_bit;
  std::uint64_t end;  // in the content
  std::vector<Token> tokens;
};

// The tokens of `head` from the first that writes or copies the byte to
// the last, and as many after them as it takes to even their length out.
// None when the block has no such token; false when it cannot be done.
bool Patch(const HeadBlock& head, const std::string& content, ByteChange change, std::optional<Region>& region) {
  const std::vector<Token>& tokens = head.block.tokens;
  std::size_t begin = tokens.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!TouchesByte(head.at[i], tokens[i], change.offset)) continue;
    if (begin == tokens.size()) begin = i;
    last = i;
  }
  if (begin == tokens.size()) return true;
  std::vector<Token> written;
  for (std::size_t i = begin; i <= last; ++i) {
    if (TouchesByte(head.at[i], tokens[i], change.offset)) {
      RewriteToken(head.at[i], tokens[i], content, change, written);
    } else {
      written.push_back(tokens[i]);
    }
  }
  const TokenWriter writer(head.block);
  std::int64_t cost = 0;
  for (const Token& token : written) {
    if (!writer.CanWrite(token)) return false;
    cost += writer.Cost(token);
  }
  const auto delta = static_cast<int>(cost - static_cast<std::int64_t>(head.bits[last + 1] - head.bits[begin]));
  std::size_t end = 0;
  const std::optional<std::vector<Token>> evened = EvenOut(head, content, last + 1, delta, writer, end);
  if (!evened) return false;
  written.insert(written.end(), evened->begin(), evened->end());
  region = Region{head.bits[begin], head.bits[end], head.at[end], std::move(written)};
  return true;
}

}  // namespace

bool CopyBits(const StreamSource& source, std::uint64_t from, std::uint64_t to, BitWriter& out) {
  if (from == to) return true;
  const std::uint64_t first_byte = from / 8;
  std::string bytes(static_cast<std::size_t>((to + 7) / 8 - first_byte), '\0');
  if (source(bytes, first_byte) != bytes.size()) return false;
  for (std::uint64_t bit = from; bit < to;) {
    const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(bit / 8 - first_byte)]);
    const auto count = static_cast<unsigned>(std::min<std::uint64_t>(8 - bit % 8, to - bit));
    out.Put(static_cast<std::uint32_t>(byte >> (bit % 8)), count);
    bit += count;
  }
  return true;
}

std::optional<NewHead> PatchBlocks(const StreamSource& source, std::uint64_t compressed_size, ByteChange change) {
  const std::uint64_t splice_at = change.offset + kWindowSize + 1;
  std::string content;
  const std::optional<std::vector<HeadBlock>> blocks =
      DecodeHead(source, compressed_size, change.offset, splice_at, content);
  if (!blocks) return std::nullopt;

  NewHead head;
  std::uint64_t kept_bit = 0;
  std::uint64_t kept_content = 0;
  for (const HeadBlock& block : *blocks) {
    std::optional<Region> region;
    if (!Patch(block, content, change, region)) return std::nullopt;
    if (!region) continue;
    if (!CopyBits(source, kept_bit, region->begin_bit, head.bits)) return std::nullopt;
    const TokenWriter writer(block.block);
    for (const Token& token : region->tokens) writer.Write(token, head.bits);
    kept_bit = region->end_bit;
    kept_content = region->end;
  }
  if (kept_bit == 0) return std::nullopt;  // no token writes the byte: not a stream this reads right
  head.end_bit = kept_bit;
  if (head.bits.bit_size() % 8 != head.end_bit % 8) throw std::logic_error("the patched blocks do not even out");
  head.kept_content = std::max(kept_content, splice_at);
  head.old_value = static_cast<unsigned char>(content[change.offset]);
  return head;
}

}  // namespace zarnik::deflate
