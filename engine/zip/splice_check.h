#pragma once

#include <cstdint>

#include "engine/zip/bit_reader.h"
#include "engine/zip/byte_change.h"
#include "engine/zip/stream_splice.h"

namespace zarnik::zip {

// Whether zlib inflates the spliced stream, from its start through the
// first block that ends past `kept_start` (where the kept blocks begin in
// the content), to what it inflates the original to, but for the changed
// byte.
//
// That is enough: the kept bits are the original's own, copied byte for
// byte, and from the splice point on a decoder's state is the bit offset
// within the byte and the last 32 KiB of content, which the head ends with
// unchanged. Were the bits misaligned or the head wrong, the first kept
// block would fail to decode or decode to other bytes; decoded right, it
// leaves the decoder exactly where the original's left it, and every later
// block decodes as in the original, whose CRC-32 the archive vouches for.
bool SpliceDecodesRight(const StreamSource& source, std::uint64_t compressed_size, const SplicedStream& spliced,
                        ByteChange change, std::uint64_t kept_start);

}  // namespace zarnik::zip
