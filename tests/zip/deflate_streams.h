#pragma once

// Raw deflate streams made and read back by zlib, for the splice's tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/zip/bit_reader.h"
#include "engine/zip/stream_splice.h"

namespace zarnik::test {

// `content` deflated at `level` with `strategy`, with a block ended at each
// of `block_ends` (zlib's Z_BLOCK), so that blocks end where a test wants.
std::string Deflate(std::string_view content, int level, int strategy, const std::vector<std::size_t>& block_ends = {});

// The whole content of a raw deflate stream; throws if zlib finds it
// corrupt or cut short.
std::string Inflate(std::string_view stream);

std::uint32_t Crc32(std::string_view bytes);

// A source over a stream held in memory.
zip::StreamSource SourceOver(const std::string& stream);

// What is wrong with splicing `change` into `stream`, a stream of
// `content`: "" when the splice applies and the new stream, head and kept
// bytes together, inflates to the content with the byte changed, has the
// CRC-32 and size the splice says. Sets `spliced` to the new stream.
std::string SpliceProblems(const std::string& stream, const std::string& content, zip::ByteChange change,
                           std::string& spliced);

}  // namespace zarnik::test
