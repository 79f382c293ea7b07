#pragma once

#include <cstdint>

#include "engine/deflate/byte_change.h"
#include "engine/deflate/stream_source.h"

namespace zarnik::deflate {

// Whether zlib inflates `spliced`, a stream of `spliced_size` bytes, from
// its start through `kept_content` (SplicedStream::kept_content) and into
// what follows (to the end of the block it is in, or 32 KiB further), to
// what zlib inflates `original` to, but for the changed byte. zlib, not the
// splice's own decoder, reads the original, so that a misread original
// cannot pass for a right one. `spliced` may be the new stream as written,
// read back. Why that is enough is written out in doc/splice.md.
bool SpliceDecodesRight(const StreamSource& original, std::uint64_t original_size, const StreamSource& spliced,
                        std::uint64_t spliced_size, ByteChange change, std::uint64_t kept_content);

}  // namespace zarnik::deflate
