#pragma once

#include <cstdint>
#include <variant>

#include "engine/deflate/stream_splice.h"
#include "new_head.h"

namespace zarnik::deflate {

// Decodes the original's blocks up to its first block boundary a window
// past the byte and writes them all again with the byte changed, padded
// with empty blocks to end at the boundary's bit remainder.
std::variant<NewHead, SpliceFallback> RewriteHeadBlocks(const StreamSource& source, std::uint64_t compressed_size,
                                                        ByteChange change);

}  // namespace zarnik::deflate
