/*
 * Makes and reads raw deflate streams with zlib, and uses them to judge the engine's splice
 * independently. SpliceAndCheck hands the original stream to the splice through SourceOver, joins
 * the new head to the kept tail, and inflates the result. It then compares content, CRC-32 and
 * size with what the splice reported. Failures of zlib itself are thrown, while faults in a
 * spliced stream are collected as text.
 */
#include "zip/deflate_streams.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <variant>
#include <vector>

namespace zarnik::test {
namespace {

// Negative window bits tell zlib to use a bare deflate stream without its own header and checksum,
// as zip entries do; 15 means a 32 KiB window.
constexpr int kRawDeflate = -15;

void Run(z_stream& stream, int flush, std::string& out) {
  std::vector<char> buffer(64 * 1024);
  // A completely filled buffer may mean that more output is waiting, so deflate is called again
  // until it leaves room.
  do {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    if (deflate(&stream, flush) == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  } while (stream.avail_out == 0);
}

}  // namespace

std::string Deflate(std::string_view content, int level, int strategy, const std::vector<std::size_t>& block_ends) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, kRawDeflate, 8, strategy) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string out;
  std::size_t at = 0;
  // Each call compresses from where the last one stopped, so the block ends must ascend and stay
  // within the content.
  const auto feed = [&](std::size_t to, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data() + at));
    stream.avail_in = static_cast<uInt>(to - at);
    Run(stream, flush, out);
    at = to;
  };
  // Z_BLOCK ends the block without padding to a byte boundary, so the next block may start in the
  // middle of a byte.
  for (const std::size_t end : block_ends) feed(end, Z_BLOCK);
  feed(content.size(), Z_FINISH);
  deflateEnd(&stream);
  return out;
}

std::string Inflate(std::string_view stream) {
  z_stream inflater{};
  if (inflateInit2(&inflater, kRawDeflate) != Z_OK) throw std::runtime_error("inflateInit2 failed");
  inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  inflater.avail_in = static_cast<uInt>(stream.size());
  std::string out;
  std::vector<char> buffer(256 * 1024);
  int status = Z_OK;
  // A stream cut short leaves inflate without input, and the resulting Z_BUF_ERROR ends the loop
  // as well as Z_STREAM_END does.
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

std::uint32_t Crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

zip::StreamSource SourceOver(const std::string& stream) {
  // The source refers to the stream without copying it, so the string must outlive the source.
  return [&stream](std::span<char> buffer, std::uint64_t offset) -> std::size_t {
    if (offset >= stream.size()) return 0;
    const std::size_t count = std::min<std::size_t>(buffer.size(), stream.size() - offset);
    std::memcpy(buffer.data(), stream.data() + offset, count);
    return count;
  };
}

SpliceOutcome SpliceAndCheck(const std::string& stream, const std::string& content, zip::ByteChange change) {
  const auto result = zip::SpliceByteChange(SourceOver(stream), stream.size(), content.size(), Crc32(content), change);
  if (const auto* fallback = std::get_if<zip::SpliceFallback>(&result)) {
    return {"fell back (" + std::to_string(static_cast<int>(*fallback)) + ")", {}, 0};
  }
  const auto& spliced = std::get<zip::SplicedStream>(result);
  // This comes before substr, which throws for a position past the end.
  if (spliced.kept_from > stream.size()) return {"keeps bytes from past the stream's end", {}, 0};
  // With a stream of 1000 bytes and kept_from at 300, the last 700 bytes follow the new head and
  // kept is 700.
  SpliceOutcome outcome{{}, spliced.head + stream.substr(spliced.kept_from), stream.size() - spliced.kept_from};
  std::string wanted = content;
  wanted[change.offset] = static_cast<char>(change.value);
  // An inflate error becomes one more problem, so the CRC-32 and size are still checked.
  try {
    if (Inflate(outcome.stream) != wanted) outcome.problems += "inflates to other content; ";
  } catch (const std::exception& error) {
    outcome.problems += std::string(error.what()) + "; ";
  }
  if (spliced.crc != Crc32(wanted)) outcome.problems += "wrong CRC-32; ";
  if (spliced.compressed_size != outcome.stream.size()) outcome.problems += "wrong compressed size; ";
  return outcome;
}

}  // namespace zarnik::test
