#pragma once

// The numbers of the deflate format (RFC 1951): its symbols and code
// lengths, the window and the match lengths, and the tables of its length
// and distance codes.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zarnik::deflate {

inline constexpr std::size_t kLiteralSymbols = 288;  // 286 and 287 never occur
inline constexpr std::size_t kDistanceSymbols = 32;  // 30 and 31 never occur
inline constexpr std::size_t kCodeLengthSymbols = 19;
inline constexpr unsigned kMaxCodeLength = 15;
inline constexpr unsigned kMaxCodeLengthCodeLength = 7;
inline constexpr std::uint16_t kEndOfBlock = 256;
inline constexpr std::uint16_t kFirstLengthSymbol = 257;  // of the match lengths, 257 to 285
// The most literal and length codes, and distance codes, a dynamic header counts.
inline constexpr std::size_t kMaxLiteralCount = 286;
inline constexpr std::size_t kMaxDistanceCount = 30;
inline constexpr std::uint32_t kWindowSize = 32 * 1024;  // the farthest a match reaches back
inline constexpr std::size_t kMinMatch = 3;
inline constexpr std::size_t kMaxMatch = 258;

inline constexpr std::array<std::uint16_t, 29> kLengthBase = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the code length code's lengths.
inline constexpr std::array<std::uint8_t, kCodeLengthSymbols> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};

}  // namespace zarnik::deflate
