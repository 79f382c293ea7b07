#pragma once

// Raw deflate streams made and read back by zlib, and held in memory, for
// the splice's tests, its fuzz target and its benchmark.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/deflate/stream_splice.h"

namespace zarnik::test {

// `content` deflated at `level` with `strategy`, with a block ended at each
// of `block_ends` (zlib's Z_BLOCK), so that blocks end where a caller wants;
// `memory_level` and `window_bits` as zlib's deflateInit2 takes them.
// Throws if zlib refuses the settings.
std::string Deflate(std::string_view content, int level, int strategy, const std::vector<std::size_t>& block_ends = {},
                    int memory_level = 8, int window_bits = 15);

// The whole content of a raw deflate stream; throws if zlib finds it
// corrupt or cut short.
std::string Inflate(std::string_view stream);

std::uint32_t Crc32(std::string_view bytes);

// A source over a stream held in memory.
deflate::StreamSource SourceOver(const std::string& stream);

}  // namespace zarnik::test
