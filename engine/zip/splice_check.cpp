#include "engine/zip/splice_check.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <span>
#include <string_view>
#include <vector>

namespace zarnik::zip {
namespace {

constexpr std::size_t kInputSize = 64 * 1024;
constexpr std::size_t kOutputSize = 32 * 1024;
constexpr int kRawDeflate = -15;
// How far into the first kept block the check goes, if it is longer.
constexpr std::uint64_t kKeptChecked = 32 * 1024;

// zlib's inflate over `prefix` and then the source's bytes from `from` to
// `to`.
class Inflater {
 public:
  Inflater(std::string_view prefix, const StreamSource& source, std::uint64_t from, std::uint64_t to)
      : prefix_(prefix), source_(source), next_(from), end_(to), input_(kInputSize) {
    if (inflateInit2(&stream_, kRawDeflate) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // One call of inflate into `out`: false when the data is corrupt or ends
  // early.
  bool Step(std::span<char> out, int flush) {
    if (stream_.avail_in == 0 && !Refill()) return false;
    stream_.next_out = reinterpret_cast<Bytef*>(out.data());
    stream_.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream_, flush);
    produced_ = out.size() - stream_.avail_out;
    if (status == Z_STREAM_END) {
      ended_ = true;
      return true;
    }
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status == Z_BUF_ERROR) return stream_.avail_in != 0 || next_ < end_ || !prefix_.empty();
    return status == Z_OK;
  }

  // Fills `out` whole: false when the stream ends first.
  bool Fill(std::span<char> out) {
    for (std::size_t done = 0; done < out.size(); done += produced_) {
      if (ended_ || !Step(out.subspan(done), Z_NO_FLUSH)) return false;
    }
    return true;
  }

  // Whether the stream ends here, with no more content.
  bool EndsHere() {
    char beyond = 0;
    while (!ended_) {
      if (!Step(std::span(&beyond, 1), Z_NO_FLUSH) || produced_ != 0) return false;
    }
    return true;
  }

  std::size_t produced() const { return produced_; }
  bool ended() const { return ended_; }
  bool at_block_end() const { return (stream_.data_type & 128) != 0; }

 private:
  // False when nothing is left to read.
  bool Refill() {
    if (!prefix_.empty()) {
      stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(prefix_.data()));
      stream_.avail_in = static_cast<uInt>(prefix_.size());
      prefix_ = {};
      return true;
    }
    if (next_ >= end_) return true;  // inflate says whether it needed more
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(end_ - next_, input_.size()));
    if (source_(std::span(input_.data(), want), next_) != want) return false;
    next_ += want;
    stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
    stream_.avail_in = static_cast<uInt>(want);
    return true;
  }

  std::string_view prefix_;
  const StreamSource& source_;
  std::uint64_t next_;
  std::uint64_t end_;
  std::vector<char> input_;
  z_stream stream_{};
  std::size_t produced_ = 0;
  bool ended_ = false;
};

}  // namespace

bool SpliceDecodesRight(const StreamSource& source, std::uint64_t compressed_size, const SplicedStream& spliced,
                        ByteChange change, std::uint64_t kept_start) {
  Inflater changed(spliced.head, source, spliced.kept_from, compressed_size);
  Inflater original({}, source, 0, compressed_size);
  std::vector<char> got(kOutputSize);
  std::vector<char> wanted(kOutputSize);
  std::uint64_t position = 0;
  // Each step takes input or gives output, or inflate refuses (Z_BUF_ERROR
  // with nothing left), so the loop ends with the stream.
  for (;;) {
    if (!changed.Step(got, Z_BLOCK)) return false;
    const std::size_t count = changed.produced();
    if (!original.Fill(std::span(wanted.data(), count))) return false;
    if (change.offset >= position && change.offset - position < count) {
      wanted[change.offset - position] = static_cast<char>(change.value);
    }
    if (!std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(count), wanted.begin())) return false;
    position += count;
    if (changed.ended()) return original.EndsHere();
    if (position > kept_start && (changed.at_block_end() || position - kept_start >= kKeptChecked)) return true;
  }
}

}  // namespace zarnik::zip
