#pragma once

// Other parses of the same content: one match written another way (as
// literals, split in two, shortened into literals, moved to another
// distance that copies the same bytes, or extended over the literals that
// follow it), or literals joined into a match, each with the bits it takes more or fewer in given codes, so
// that a search for an exact length has steps of many sizes to choose from.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "deflate_blocks.h"
#include "deflate_codes.h"

namespace zarnik::deflate {

// The bits `token` takes in these codes, or 0 when they have no code for
// one of its symbols.
unsigned TokenBits(const Token& token, const LiteralLengths& literal, const DistanceLengths& distance);

struct Reparse {
  std::size_t from;  // replaces the tokens [from, to) of the list
  std::size_t to;
  std::vector<Token> tokens;
  std::int64_t delta;  // the bits it takes more than they did
};

// For the tokens [from, to) of `tokens`, of which the one at index i writes
// `content` from at[i], the other parses that the codes can write, the
// first found of each delta but 0 only; those of the tokens in [near_from,
// near_to) include moves to other distances and literals joined.
std::vector<Reparse> Reparses(std::span<const Token> tokens, std::span<const std::uint64_t> at,
                              std::string_view content, const LiteralLengths& literal, const DistanceLengths& distance,
                              std::size_t from, std::size_t to, std::size_t near_from, std::size_t near_to);

}  // namespace zarnik::deflate
