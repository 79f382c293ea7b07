/*
 * Builds and splits numbers with shifts, so neither the machine's byte order nor alignment
 * matters. Loading and storing need sizeof(Number) bytes present at `at`; appending makes its own
 * room.
 */
#pragma once

// Zip records store every number little-endian, whatever the machine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarnik::zip {

template <typename Number>
Number LoadLittle(std::string_view bytes, std::size_t at) {
  Number value = 0;
  // From the highest byte down: bytes 34 12 give 0x12, then 0x1234.
  for (std::size_t i = sizeof(Number); i-- > 0;) {
    value = static_cast<Number>((value << 8) | static_cast<unsigned char>(bytes[at + i]));
  }
  return value;
}

template <typename Number>
void StoreLittle(std::string& bytes, std::size_t at, Number value) {
  for (std::size_t i = 0; i < sizeof(Number); ++i) {
    bytes[at + i] = static_cast<char>(static_cast<unsigned char>(value >> (8 * i)));
  }
}

template <typename Number>
void AppendLittle(std::string& bytes, Number value) {
  bytes.resize(bytes.size() + sizeof(Number));
  StoreLittle(bytes, bytes.size() - sizeof(Number), value);
}

}  // namespace zarnik::zip
