#pragma once

// Where the splice reads a deflate stream from, in pieces, so that a stream
// of any length takes little memory: an archive's entry, or bytes in memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace zarnik::deflate {

// Reads the stream's bytes from `offset` on; fewer than asked only at its end.
using StreamSource = std::function<std::size_t(std::span<char> buffer, std::uint64_t offset)>;

}  // namespace zarnik::deflate
