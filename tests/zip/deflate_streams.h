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

struct SpliceOutcome {
  std::string problems;  // "" when all is right
  std::string stream;    // the new stream, head and kept bytes together
  std::size_t kept = 0;  // of its bytes, those that are the original's own
};

// Splices `change` into `stream`, a stream of `content`, and says what is
// wrong: a fallback, or a new stream that does not inflate to the content
// with the byte changed or lacks the CRC-32 and size the splice says.
SpliceOutcome SpliceAndCheck(const std::string& stream, const std::string& content, zip::ByteChange change);

}  // namespace zarnik::test
