#pragma once

#include <cstdint>
#include <optional>

#include "bit_reader.h"
#include "engine/deflate/byte_change.h"
#include "engine/deflate/stream_source.h"
#include "new_head.h"

namespace zarnik::deflate {

// The way that costs least first: a head of exactly the original's bits up
// to where the kept bits begin, so that every later bit stays where it is
// and the stream keeps its length. Each block up to a window past the byte
// that writes or copies it is written again, searched in this order (see
// ExactWay) for an encoding of exactly its old length: the tokens alone in
// the block's own codes; the header's run-length coding and counts; its code
// length code; the lengths of two symbols swapped, or another code split to
// give a new symbol one; one match written another way. A final block may
// also end anywhere within its last byte. None when a block holds no
// encoding of that length that the search finds, or the head is more than
// the splice holds in memory.
std::optional<NewHead> ExactLengthHead(const StreamSource& source, std::uint64_t compressed_size, ByteChange change);

}  // namespace zarnik::deflate
