#pragma once

// One byte of a deflate stream's content changed in its tokens, so that
// the block decodes to the content it had, but for that byte.

#include <cstdint>
#include <string_view>
#include <vector>

#include "deflate_blocks.h"
#include "engine/deflate/byte_change.h"

namespace zarnik::deflate {

// Whether the token at `at` in the content writes the byte at `offset`, or
// copies it.
bool TouchesByte(std::uint64_t at, const Token& token, std::uint64_t offset);

// Appends to `out` the tokens that write what `token`, at `at` in the
// original's `content`, writes, but with `change`: the byte takes its new
// value, and a match that writes or copies it is split around it, its other
// bytes still copied (pieces shorter than 3 become literals).
void RewriteToken(std::uint64_t at, const Token& token, std::string_view content, ByteChange change,
                  std::vector<Token>& out);

// Rewrites the tokens of `block`, whose content is the original's
// `content` from block.start to block.end, as RewriteToken does. When the
// block's code has no code for a symbol it now needs,
// one is added (see AddSymbol). Returns whether the code lengths changed,
// so that the block needs a header of its own. Stored blocks are not
// changed here: their bytes are the content itself.
bool ApplyByteChange(DeflateBlock& block, std::string_view content, ByteChange change);

}  // namespace zarnik::deflate
