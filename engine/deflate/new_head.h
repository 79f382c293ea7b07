#pragma once

// The new first part of a spliced stream, made one of two ways (see
// block_patch.h and head_rewrite.h), and where the original's bits are kept
// from.

#include <cstdint>
#include <optional>
#include <variant>

#include "bit_reader.h"
#include "bit_writer.h"
#include "engine/deflate/byte_change.h"
#include "engine/deflate/stream_splice.h"

namespace zarnik::deflate {

struct NewHead {
  BitWriter bits;             // leaves the same remainder over whole bytes as `end_bit`
  std::uint64_t end_bit = 0;  // where the kept bits begin in the original
  // Where in the content the kept bits decode as in the original whatever
  // the byte holds: a window past it at least, and no earlier than the kept
  // bits begin.
  std::uint64_t kept_content = 0;
  unsigned char old_value = 0;  // the byte's value in the original
  // Set when the head takes exactly the original's bits up to `end_bit`,
  // so that the stream keeps its length.
  std::optional<ExactWay> exact;
};

}  // namespace zarnik::deflate
