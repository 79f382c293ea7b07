#pragma once

// Writes decoded blocks again, with the codes their headers give, so that a
// block written as it was read takes the same bits.

#include <cstdint>
#include <string_view>

#include "engine/zip/bit_writer.h"
#include "engine/zip/deflate_blocks.h"

namespace zarnik::zip {

// Writes `block` as not final: a stored block with `stored` as its bytes; a
// coded one with its tokens, its dynamic header as it was read unless
// `new_header`, in which case the header is made from its code lengths.
// Throws DeflateError for a token its code has no code for.
void WriteBlock(const DeflateBlock& block, std::string_view stored, bool new_header, BitWriter& out);

// Writes empty blocks until the bits written leave `remainder` (0 to 7)
// over whole bytes: an empty fixed block takes 10 bits, so it moves the
// remainder by 2; one empty dynamic block of an odd length gives the other
// parity.
void WriteEmptyBlocks(unsigned remainder, BitWriter& out);

}  // namespace zarnik::zip
