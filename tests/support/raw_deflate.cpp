/*
 * Wraps zlib to make raw deflate streams with chosen block boundaries, to expand them again, to
 * compute checksums and to serve a stream from memory by offset. Compression hands its input to
 * zlib piece by piece, with Run draining the output after each piece. Failures in zlib's stream
 * calls come out as std::runtime_error.
 */
#include "support/raw_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zarnik::test {
namespace {

// Calls deflate until it leaves room in the buffer, since a full buffer may mean that more output
// is waiting. If the output ends exactly at 64 KiB, one more call is made and may return
// Z_BUF_ERROR, which is harmless and so is not treated as a failure.
void Run(z_stream& stream, int flush, std::string& out) {
  std::vector<char> buffer(64 * 1024);
  do {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    if (::deflate(&stream, flush) == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  } while (stream.avail_out == 0);
}

}  // namespace

std::string Deflate(std::string_view content, int level, int strategy, const std::vector<std::size_t>& block_ends,
                    int memory_level, int window_bits) {
  z_stream stream{};
  // Negative window bits: a raw stream, without zlib's header and trailer.
  if (deflateInit2(&stream, level, Z_DEFLATED, -window_bits, memory_level, strategy) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string out;
  std::size_t at = 0;
  // Compresses the content from `at` up to `to` and moves `at` there.
  const auto feed = [&](std::size_t to, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data() + at));
    stream.avail_in = static_cast<uInt>(to - at);
    Run(stream, flush, out);
    at = to;
  };
  // The ends must ascend and stay within the content, because `to - at` is unsigned and would
  // wrap. With ends 100 and 250 in 400 bytes, the pieces are 100, 150 and 150 bytes long.
  for (const std::size_t end : block_ends) feed(end, Z_BLOCK);
  feed(content.size(), Z_FINISH);
  deflateEnd(&stream);
  return out;
}

std::string Inflate(std::string_view stream) {
  z_stream inflater{};
  // The largest window reads a raw stream made with any.
  if (inflateInit2(&inflater, -15) != Z_OK) throw std::runtime_error("inflateInit2 failed");
  inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  inflater.avail_in = static_cast<uInt>(stream.size());
  std::string out;
  std::vector<char> buffer(256 * 1024);
  int status = Z_OK;
  // Goes on while zlib reports progress. Input that runs out before the final block ends the loop
  // with Z_BUF_ERROR and no message, hence "ends early"; an empty stream ends that way too.
  while (status == Z_OK) {
    inflater.next_out = reinterpret_cast<Bytef*>(buffer.data());
    inflater.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&inflater, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - inflater.avail_out);
  }
  const std::string reason = inflater.msg != nullptr ? inflater.msg : "ends early";
  inflateEnd(&inflater);
  if (status != Z_STREAM_END) throw std::runtime_error("inflate: " + reason);
  return out;
}

// Starts from zlib's initial value 0, so empty input gives 0 and "123456789" gives 0xCBF43926.
std::uint32_t Crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The source refers to `stream` without copying it, so the string must outlive the source and stay
// unchanged while it is read. With 10 bytes held, a read of 4 at offset 8 returns 2, and one at
// offset 10 returns 0, the end.
deflate::StreamSource SourceOver(const std::string& stream) {
  return [&stream](std::span<char> buffer, std::uint64_t offset) -> std::size_t {
    if (offset >= stream.size()) return 0;
    const std::size_t count = std::min<std::size_t>(buffer.size(), stream.size() - offset);
    std::memcpy(buffer.data(), stream.data() + offset, count);
    return count;
  };
}

}  // namespace zarnik::test
