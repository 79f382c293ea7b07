/*
 * Reads an entry's content, stored or deflated, piece by piece and adds up its size and CRC-32 on
 * the way. A caller reads until Read returns 0 and then calls ExpectEnd, which compares the totals
 * with the header. Between calls, next_ and remaining_ mark the compressed bytes still in the
 * file, while the zlib stream and input_ hold those fetched but not yet used. The buffer given to
 * Read must not be empty, or its 0 would look like the end.
 */
#include "engine/zip/entry_content.h"

#include <zlib.h>

#include <algorithm>

#include "engine/zip/entry_headers.h"
#include "engine/zip/zip_error.h"

namespace zarnik::zip {
namespace {

constexpr std::size_t kInputSize = 64 * 1024;
// Negative: raw deflate data, without the zlib wrapper; 15: a 32 KiB window.
constexpr int kRawDeflate = -15;

}  // namespace

EntryContent::EntryContent(os::OpenFile& file, std::uint64_t data_offset, std::uint64_t compressed_size,
                           std::uint16_t method, std::uint64_t size)
    : file_(file),
      next_(data_offset),
      remaining_(compressed_size),
      deflated_(method == kMethodDeflated),
      input_(kInputSize),
      crc_(static_cast<std::uint32_t>(crc32(0, nullptr, 0))),
      expected_size_(size) {
  // A stored entry needs no inflater, so stream_ stays null. The destructor tests the same flag
  // before it ends the stream.
  if (!deflated_) return;
  stream_ = std::make_unique<z_stream>();
  // The destructor does not run when a constructor throws, so inflateEnd is not called for a
  // stream that was never set up.
  if (inflateInit2(stream_.get(), kRawDeflate) != Z_OK) throw std::bad_alloc();
}

EntryContent::~EntryContent() {
  if (deflated_) inflateEnd(stream_.get());
}

std::size_t EntryContent::Fill() {
  // Limited by remaining_, so that bytes of whatever follows the entry are never given to zlib.
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, input_.size()));
  const std::size_t got = file_.ReadAt(std::span(input_.data(), want), next_);
  if (got != want) throw FormatError("an entry's data runs past the end of the file");
  next_ += got;
  remaining_ -= got;
  return got;
}

std::size_t EntryContent::Read(std::span<char> out) {
  // One byte past the expected size is room enough to tell that there is more.
  const std::uint64_t left = expected_size_ - size_;
  // With 10 bytes expected and 4 read, a 64-byte buffer is cut to 7. Once all 10 are read it is
  // cut to 1, and that last call should give 0. The test also makes sure that left + 1 is no more
  // than the buffer holds.
  if (left < out.size()) out = out.first(static_cast<std::size_t>(left) + 1);
  std::size_t done = 0;
  if (!deflated_) {
    while (done < out.size() && remaining_ > 0) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, out.size() - done));
      const std::size_t got = file_.ReadAt(out.subspan(done, want), next_);
      if (got != want) throw FormatError("an entry's data runs past the end of the file");
      next_ += got;
      remaining_ -= got;
      done += got;
    }
  } else {
    stream_->next_out = reinterpret_cast<Bytef*>(out.data());
    stream_->avail_out = static_cast<uInt>(out.size());
    while (!ended_ && stream_->avail_out > 0) {
      // Input is fetched only when zlib has used up the last piece. What is left of one stays in
      // input_ for the next call, as next_in points there.
      if (stream_->avail_in == 0 && remaining_ > 0) {
        stream_->avail_in = static_cast<uInt>(Fill());
        stream_->next_in = reinterpret_cast<Bytef*>(input_.data());
      }
      const int status = inflate(stream_.get(), Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        ended_ = true;
      } else if (status == Z_MEM_ERROR) {
        // Running out of memory says nothing about the data, so it is kept apart from the
        // FormatErrors.
        throw std::bad_alloc();
      } else if (status == Z_BUF_ERROR && stream_->avail_in == 0 && remaining_ == 0) {
        // Z_BUF_ERROR only means that inflate could make no progress. It is fatal when neither the
        // buffer nor the file has input left, for then the stream can never reach its end.
        throw FormatError("an entry's deflated data ends early");
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        throw FormatError("an entry's deflated data is corrupt");
      }
    }
    done = out.size() - stream_->avail_out;
  }
  crc_ = static_cast<std::uint32_t>(crc32(crc_, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(done)));
  size_ += done;
  // Tested after counting, so the one extra byte that Read made room for is what trips it. Content
  // that is too short is left for ExpectEnd to find.
  if (size_ > expected_size_) throw FormatError("an entry's content is larger than its header says");
  return done;
}

void EntryContent::ExpectEnd(std::uint32_t crc) const {
  if (size_ != expected_size_) throw FormatError("an entry's content is not the size its header says");
  if (crc_ != crc) throw FormatError("an entry's content does not match its CRC-32");
}

}  // namespace zarnik::zip
