#pragma once

// The splice run on a raw deflate stream made by zlib and checked by reading
// its result back, for the splice's tests.

#include <cstddef>
#include <optional>
#include <string>

#include "engine/deflate/bit_reader.h"
#include "engine/deflate/stream_splice.h"
#include "support/raw_deflate.h"

namespace zarnik::test {

struct SpliceOutcome {
  std::string problems;                    // "" when all is right
  std::string stream;                      // the new stream, head and kept bytes together
  std::size_t kept = 0;                    // of its bytes, those that are the original's own
  std::optional<deflate::ExactWay> exact;  // how the splice kept the stream's exact length, if it did
};

// Splices `change` into `stream`, a stream of `content`, and says what is
// wrong: a fallback, or a new stream that does not inflate to the content
// with the byte changed or lacks the CRC-32 and size the splice says.
SpliceOutcome SpliceAndCheck(const std::string& stream, const std::string& content, deflate::ByteChange change);

}  // namespace zarnik::test
