#include "engine/deflate/splice_check.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <span>
#include <vector>

namespace zarnik::deflate {
namespace {

constexpr std::size_t kInputSize = 64 * 1024;
constexpr std::size_t kOutputSize = 32 * 1024;
constexpr int kRawDeflate = -15;
// How far past the point where the kept bits decode as in the original the
// check goes, unless a block ends first.
constexpr std::uint64_t kKeptChecked = 32 * 1024;

// zlib's inflate over the bytes of a source.
class Inflater {
 public:
  Inflater(const StreamSource& source, std::uint64_t size) : source_(source), end_(size), input_(kInputSize) {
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
    if (status == Z_BUF_ERROR) return stream_.avail_in != 0 || next_ < end_;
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
  // False when the source fails to give what it has.
  bool Refill() {
    if (next_ >= end_) return true;  // inflate says whether it needed more
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(end_ - next_, input_.size()));
    if (source_(std::span(input_.data(), want), next_) != want) return false;
    next_ += want;
    stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
    stream_.avail_in = static_cast<uInt>(want);
    return true;
  }

  const StreamSource& source_;
  std::uint64_t next_ = 0;
  std::uint64_t end_;
  std::vector<char> input_;
  z_stream stream_{};
  std::size_t produced_ = 0;
  bool ended_ = false;
};

}  // namespace

bool SpliceDecodesRight(const StreamSource& original, std::uint64_t original_size, const StreamSource& spliced,
                        std::uint64_t spliced_size, ByteChange change, std::uint64_t kept_content) {
  Inflater changed(spliced, spliced_size);
  Inflater before(original, original_size);
  std::vector<char> got(kOutputSize);
  std::vector<char> wanted(kOutputSize);
  std::uint64_t position = 0;
  // Each step takes input or gives output, or inflate refuses (Z_BUF_ERROR
  // with nothing left), so the loop ends with the stream.
  for (;;) {
    if (!changed.Step(got, Z_BLOCK)) return false;
    const std::size_t count = changed.produced();
    if (!before.Fill(std::span(wanted.data(), count))) return false;
    if (change.offset >= position && change.offset - position < count) {
      wanted[change.offset - position] = static_cast<char>(change.value);
    }
    if (!std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(count), wanted.begin())) return false;
    position += count;
    if (changed.ended()) return before.EndsHere();
    if (position > kept_content && (changed.at_block_end() || position - kept_content >= kKeptChecked)) return true;
  }
}

}  // namespace zarnik::deflate
