#pragma once

// Changes one byte near the start of a deflate stream's content without
// recompressing it. A match reaches at most 32 KiB back, so past a window
// beyond the byte every token decodes the same whatever the byte holds;
// before that, only the tokens that write or copy the byte change. Those
// are written again in exactly as many bits as they took, so that the rest
// of the stream keeps every bit where it was (see exact_length.h); where
// no such encoding is found, in their blocks' own codes and the rest of the
// stream kept as it is, byte for byte (see block_patch.h); where that cannot be
// done, the blocks up to the first boundary a window past the byte are
// written again whole, from their own tokens (see head_rewrite.h).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/deflate/byte_change.h"
#include "engine/deflate/stream_source.h"

namespace zarnik::deflate {

// How a head of exactly the original's length was found, cheapest first.
enum class ExactWay {
  Substitution,    // the new tokens in the block's own codes, or a stored block's byte
  HeaderRuns,      // the header's code lengths listed with other runs and counts
  CodeLengthCode,  // ...and two lengths of its code length code swapped
  SymbolLengths,   // two symbols' code lengths swapped, or a code split to give a new symbol one
  Reparse,         // one match written another way
};

struct SplicedStream {
  std::string head;               // takes the place of the original's first `kept_from` bytes...
  std::uint64_t kept_from = 0;    // ...and the original's bytes from here to its end follow unchanged
  std::uint64_t compressed_size;  // of the new stream
  std::uint32_t crc;              // of the new content
  // Where in the content the kept bytes decode as in the original whatever
  // the byte holds, for SpliceDecodesRight on the stream as written.
  std::uint64_t kept_content;
  // Set when the new stream has exactly the original's bits up to where
  // the kept ones begin, so that it keeps the original's length and every
  // later bit stays where it was; how that was found.
  std::optional<ExactWay> exact;
};

// Why a stream is recompressed instead.
enum class SpliceFallback {
  NoBoundaryPastWindow,  // the final block begins less than a window past the byte
  HeadTooLong,           // the first boundary past the window is further in than the splice holds in memory
  NotSpliceable,         // not valid deflate, or a block the splice cannot write again
  CheckFailed,           // the new stream did not decode to the content with the byte changed
};

// The new stream for the deflate stream of `compressed_size` bytes that
// `source` reads, whose content has `size` bytes and CRC-32 `crc`, once the
// content's byte at `change.offset` is `change.value`. Before it is
// returned, SpliceDecodesRight checks it with zlib against the original.
// Reads the stream up to a little past the head and holds at most the head
// in memory (a few hundred bytes mostly, at most 1 MiB of content and its
// tokens when the head's blocks are written again). Exceptions of
// `source` pass through.
std::variant<SplicedStream, SpliceFallback> SpliceByteChange(const StreamSource& source, std::uint64_t compressed_size,
                                                             std::uint64_t size, std::uint32_t crc, ByteChange change);

}  // namespace zarnik::deflate
