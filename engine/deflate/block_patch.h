#pragma once

#include <cstdint>
#include <optional>

#include "new_head.h"

namespace zarnik::deflate {

// The quick way: in the blocks up to a window past the byte, only the
// tokens that write or copy the byte are written again, in their block's
// own codes, and where that changes the block's length by bits that are
// not whole bytes, the matches after them in the block are split otherwise
// until it does not; every other bit stays the original's, and the stream
// needs no block boundary. The head is then the stream's first bytes up to
// the last token written again. None when a block up to there is stored,
// or its codes cannot write the new tokens, or no split evens the length
// out; the head's blocks are then written again whole.
std::optional<NewHead> PatchBlocks(const StreamSource& source, std::uint64_t compressed_size, ByteChange change);

// Writes the original's bits from `from` to `to`; false when the source
// gives fewer than it holds.
bool CopyBits(const StreamSource& source, std::uint64_t from, std::uint64_t to, BitWriter& out);

}  // namespace zarnik::deflate
