#pragma once

#include <cstdint>

#include "engine/zip/bit_reader.h"
#include "engine/zip/byte_change.h"
#include "engine/zip/stream_splice.h"

namespace zarnik::zip {

// Whether zlib inflates the spliced stream, from its start through the
// splice point and into the first kept block (to its end, or 32 KiB into
// it), to what zlib inflates the original to, but for the changed byte.
// zlib, not the splice's own decoder, reads the original, so that a
// misread original cannot pass for a right one.
//
// That is enough: the kept bits are the original's own, copied byte for
// byte, and at the splice point a decoder's state is the bit offset within
// the byte and the last 32 KiB of content, which the head ends with
// unchanged. Were the bits misaligned or the head wrong, the first kept
// block would fail to decode or decode to other bytes at once; decoded
// right, it shows the decoder where the original's was, and every later
// block decodes as in the original, whose CRC-32 the archive vouches for.
bool SpliceDecodesRight(const StreamSource& source, std::uint64_t compressed_size, const SplicedStream& spliced,
                        ByteChange change, std::uint64_t kept_start);

}  // namespace zarnik::zip
