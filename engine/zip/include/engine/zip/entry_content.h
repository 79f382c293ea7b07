#pragma once

// The content of one entry, read in pieces: stored data as it is, deflated
// data through zlib's inflate, so that no entry is ever held whole.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/os/platform_file.h"

// zlib's stream state, which stays behind this header.
struct z_stream_s;

namespace zarnik::zip {

class EntryContent {
 public:
  // `method` must be stored or deflated. Content past `size`, the size its
  // header gives, is never produced: a read that would go beyond it throws,
  // so that an entry that inflates to far more than it claims costs no more
  // than its claim.
  EntryContent(os::OpenFile& file, std::uint64_t data_offset, std::uint64_t compressed_size, std::uint16_t method,
               std::uint64_t size);
  ~EntryContent();
  EntryContent(const EntryContent&) = delete;
  EntryContent& operator=(const EntryContent&) = delete;

  // Fills `out` as far as the content goes; returns 0 at its end. Throws
  // FormatError for corrupt or truncated data.
  std::size_t Read(std::span<char> out);

  // After the last Read: throws FormatError unless the content had this
  // CRC-32 and the size given to the constructor.
  void ExpectEnd(std::uint32_t crc) const;

 private:
  std::size_t Fill();

  os::OpenFile& file_;
  std::uint64_t next_;       // where the next compressed bytes are read
  std::uint64_t remaining_;  // compressed bytes not read yet
  bool deflated_;
  bool ended_ = false;
  std::unique_ptr<z_stream_s> stream_;  // deflated data only
  std::vector<char> input_;
  std::uint32_t crc_;
  std::uint64_t expected_size_;
  std::uint64_t size_ = 0;
};

}  // namespace zarnik::zip
