#include "engine/deflate/deflater.h"

#include <zlib.h>

#include <new>
#include <stdexcept>

namespace zarnik::deflate {
namespace {

constexpr std::size_t kOutputSize = 64 * 1024;
constexpr int kRawDeflate = -15;
constexpr int kMemoryLevel = 8;  // zlib's default: about 256 KiB of state

static_assert(kDefaultLevel == Z_DEFAULT_COMPRESSION);

}  // namespace

Deflater::Deflater(int level, Sink sink)
    : sink_(std::move(sink)),
      stream_(std::make_unique<z_stream>()),
      output_(kOutputSize),
      crc_(static_cast<std::uint32_t>(crc32(0, nullptr, 0))) {
  if (deflateInit2(stream_.get(), level, Z_DEFLATED, kRawDeflate, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
}

Deflater::~Deflater() { deflateEnd(stream_.get()); }

void Deflater::Write(std::string_view bytes) {
  crc_ = static_cast<std::uint32_t>(
      crc32(crc_, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  stream_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream_->avail_in = static_cast<uInt>(bytes.size());
  Run(Z_NO_FLUSH);
}

void Deflater::Finish() {
  stream_->next_in = nullptr;
  stream_->avail_in = 0;
  Run(Z_FINISH);
}

void Deflater::Run(int flush) {
  int status = Z_OK;
  do {
    stream_->next_out = reinterpret_cast<Bytef*>(output_.data());
    stream_->avail_out = static_cast<uInt>(output_.size());
    status = ::deflate(stream_.get(), flush);
    if (status == Z_STREAM_ERROR) throw std::logic_error("deflate stream in a wrong state");
    sink_({output_.data(), output_.size() - stream_->avail_out});
  } while (stream_->avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
}

}  // namespace zarnik::deflate
