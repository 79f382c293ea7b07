#pragma once

#include <cstddef>
#include <string_view>

namespace zarnik::bsp {

// A map file starts with the magic "IBSP" and, right behind it, the low byte
// of its version number: 46 is '.', 47 is '/'.
inline constexpr std::string_view OldSignature{"IBSP.", 5};
inline constexpr std::string_view NewSignature{"IBSP/", 5};
inline constexpr std::size_t kSignatureSize = OldSignature.size();
inline constexpr std::size_t kVersionOffset = 4;

static_assert(NewSignature.size() == kSignatureSize);
static_assert(OldSignature.substr(0, kVersionOffset) == NewSignature.substr(0, kVersionOffset));

// What the first bytes of a file say it is.
enum class MapSignature { Version46, Version47, Other };

// Compares the whole of `head` with the signatures, byte for byte; a head
// shorter or longer than a signature is Other.
MapSignature ClassifySignature(std::string_view head);

}  // namespace zarnik::bsp
