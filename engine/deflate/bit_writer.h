#pragma once

// Bits written least significant first, as deflate packs them into bytes.

#include <cstdint>
#include <string>

namespace zarnik::deflate {

class BitWriter {
 public:
  // Writes the low `count` bits of `value` (at most 32).
  void Put(std::uint32_t value, unsigned count) {
    pending_ |= std::uint64_t{value & static_cast<std::uint32_t>((std::uint64_t{1} << count) - 1)} << held_;
    held_ += count;
    while (held_ >= 8) {
      bytes_.push_back(static_cast<char>(pending_ & 0xff));
      pending_ >>= 8;
      held_ -= 8;
    }
  }

  // Fills the last byte with zero bits.
  void PadToByte() {
    if (held_ > 0) Put(0, 8 - held_);
  }

  // Writes what `other` holds, bit for bit.
  void Append(const BitWriter& other) {
    for (const char byte : other.bytes_) Put(static_cast<unsigned char>(byte), 8);
    Put(static_cast<std::uint32_t>(other.pending_), other.held_);
  }

  std::uint64_t bit_size() const { return bytes_.size() * std::uint64_t{8} + held_; }

  // The whole bytes written, and the bits of the last one begun.
  const std::string& bytes() const { return bytes_; }
  unsigned pending_count() const { return held_; }
  std::uint32_t pending_bits() const { return static_cast<std::uint32_t>(pending_); }

  void Clear() {
    bytes_.clear();
    pending_ = 0;
    held_ = 0;
  }

 private:
  std::string bytes_;
  std::uint64_t pending_ = 0;
  unsigned held_ = 0;
};

}  // namespace zarnik::deflate
