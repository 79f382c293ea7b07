#pragma once

#include <cstdint>

#include "bit_reader.h"
#include "byte_change.h"
#include "stream_splice.h"

namespace zarnik::zip {

// Whether zlib inflates `spliced`, a stream of `spliced_size` bytes, from
// its start through `kept_content` (SplicedStream::kept_content) and into
// what follows (to the end of the block it is in, or 32 KiB further), to
// what zlib inflates `original` to, but for the changed byte. zlib, not the
// splice's own decoder, reads the original, so that a misread original
// cannot pass for a right one. `spliced` may be the new stream as written,
// read back.
//
// That is enough: the kept bits are the original's own, copied byte for
// byte, and where they begin a decoder's state is the bit offset within the
// byte, the codes of the block it is in, and the last 32 KiB of content,
// which no longer hold the byte past `kept_content`. Were the bits
// misaligned or the head wrong, what follows would fail to decode or decode
// to other bytes at once; decoded right, it shows the decoder where the
// original's was, and every later token decodes as in the original, whose
// CRC-32 the archive vouches for.
bool SpliceDecodesRight(const StreamSource& original, std::uint64_t original_size, const StreamSource& spliced,
                        std::uint64_t spliced_size, ByteChange change, std::uint64_t kept_content);

}  // namespace zarnik::zip
