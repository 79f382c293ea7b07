#pragma once

// The prefix codes that deflate builds from code lengths, shared by the
// block decoder and encoder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "deflate_constants.h"

namespace zarnik::deflate {

using LiteralLengths = std::array<std::uint8_t, kLiteralSymbols>;
using DistanceLengths = std::array<std::uint8_t, kDistanceSymbols>;
using CodeLengthLengths = std::array<std::uint8_t, kCodeLengthSymbols>;

const LiteralLengths& FixedLiteralLengths();
const DistanceLengths& FixedDistanceLengths();

// The symbol (0 for 257, up to 28 for 285) of a match length of 3 to 258;
// 258 has a symbol of its own.
unsigned LengthSymbol(unsigned length);
// The symbol (0 to 29) of a match distance of 1 to 32768.
unsigned DistanceSymbol(unsigned distance);

// The canonical code of every symbol that has a length, bit-reversed, so
// that it is written least significant bit first. `codes` has the size of
// `lengths`.
void CanonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes);

// Gives `symbol`, which has no code, one, changing the code as little as
// `uses` (how often each symbol is written) makes cheapest: into free room
// when the code is incomplete, else by splitting the least used code
// shorter than `limit` into two one bit longer. False when every code is
// already at `limit`.
bool AddSymbol(std::span<std::uint8_t> lengths, std::span<const std::uint32_t> uses, std::size_t symbol,
               unsigned limit);

}  // namespace zarnik::deflate
