#pragma once

// One byte of a deflate stream's content changed, and the CRC-32 of the
// content that follows from the old one.

#include <cstdint>

namespace zarnik::deflate {

struct ByteChange {
  std::uint64_t offset;  // in the content
  unsigned char value;   // the byte's new value
};

// The CRC-32 of content of `size` bytes that had `crc`, once the byte at
// `offset` has gone from `before` to `after`. CRC-32 is linear, so the
// change is the CRC of the difference alone, shifted past the bytes that
// follow it, which zlib's crc32_combine does in logarithmic time.
std::uint32_t CrcAfterByteChange(std::uint32_t crc, std::uint64_t size, std::uint64_t offset, unsigned char before,
                                 unsigned char after);

}  // namespace zarnik::deflate
