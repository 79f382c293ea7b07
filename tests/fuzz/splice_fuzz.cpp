// The splice of a changed byte into a deflate stream, on streams that zlib
// makes from content and settings the fuzzer chooses (a valid stream is
// either spliced right or recompressed only for want of a boundary), and on
// the fuzzer's bytes taken as a stream (never a crash, a hang or a wrong
// stream claimed right).
//
// Input: a mode byte; for zlib streams the level, strategy, memory level,
// window bits, content size, changed offset and value, up to three block
// ends and a noise mask, then the pattern the content repeats; for raw
// streams the content size, offset and value, then the stream.

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/deflate/deflate_constants.h"
#include "engine/deflate/stream_splice.h"
#include "support/raw_deflate.h"

namespace {

using namespace zarnik::deflate;
using zarnik::test::Crc32;
using zarnik::test::Deflate;
using zarnik::test::SourceOver;

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}

  unsigned Byte() {
    if (bytes_.empty()) return 0;
    const auto value = static_cast<unsigned char>(bytes_.front());
    bytes_.remove_prefix(1);
    return value;
  }
  unsigned Number(int bytes) {
    unsigned value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | Byte();
    return value;
  }
  std::string_view rest() const { return bytes_; }

 private:
  std::string_view bytes_;
};

struct Inflated {
  std::string content;  // as far as zlib got
  bool whole;           // to the stream's end, without an error
  bool boundary_past;   // a block other than the last ended at or past `past`
};

Inflated Inflate(std::string_view stream, std::uint64_t past) {
  z_stream inflater{};
  Require(inflateInit2(&inflater, -15) == Z_OK);
  inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  inflater.avail_in = static_cast<uInt>(stream.size());
  Inflated inflated{{}, false, false};
  std::vector<char> buffer(64 * 1024);
  int status = Z_OK;
  while (status == Z_OK) {
    inflater.next_out = reinterpret_cast<Bytef*>(buffer.data());
    inflater.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&inflater, Z_BLOCK);
    inflated.content.append(buffer.data(), buffer.size() - inflater.avail_out);
    // 128: just past a block's end; 64: that block is the last.
    if (status == Z_OK && (inflater.data_type & 192) == 128 && inflated.content.size() >= past) {
      inflated.boundary_past = true;
    }
  }
  inflated.whole = status == Z_STREAM_END;
  inflateEnd(&inflater);
  return inflated;
}

std::string Joined(const std::string& stream, const SplicedStream& spliced) {
  Require(spliced.kept_from <= stream.size());
  std::string joined = spliced.head + stream.substr(spliced.kept_from);
  Require(joined.size() == spliced.compressed_size);
  return joined;
}

// `pattern` repeated to `size` bytes, some of their bits (`noise`) flipped
// at scattered places. Left out of the coverage the fuzzer steers by: a
// loop over every byte would only slow it down.
__attribute__((no_sanitize("coverage"))) std::string Content(std::string_view pattern, std::size_t size,
                                                             unsigned noise) {
  std::string content(size, '\0');
  for (std::size_t at = 0; at < size; ++at) {
    const auto scatter = static_cast<unsigned>((at * 2654435761U) >> 24);
    content[at] = static_cast<char>(static_cast<unsigned char>(pattern[at % pattern.size()]) ^ (scatter & noise));
  }
  return content;
}

void ZlibStream(Input& input) {
  const int level = static_cast<int>(input.Byte() % 10);
  const int strategy = static_cast<int>(input.Byte() % 5);
  const int memory = static_cast<int>(1 + input.Byte() % 9);
  const int window = static_cast<int>(9 + input.Byte() % 7);
  const std::size_t size = kWindowSize + input.Number(2) % kWindowSize;
  const ByteChange change{input.Number(1) % size, static_cast<unsigned char>(input.Byte())};
  std::vector<std::size_t> ends(input.Byte() % 4);
  for (std::size_t& end : ends) end = input.Number(3) % size;
  std::sort(ends.begin(), ends.end());
  const unsigned noise = input.Byte();
  const std::string content = Content(input.rest().empty() ? std::string_view("IBSP.") : input.rest(), size, noise);

  const std::string stream = Deflate(content, level, strategy, ends, memory, window);
  const auto outcome = SpliceByteChange(SourceOver(stream), stream.size(), size, Crc32(content), change);
  std::string wanted = content;
  wanted[change.offset] = static_cast<char>(change.value);
  if (const auto* spliced = std::get_if<SplicedStream>(&outcome)) {
    const Inflated inflated = Inflate(Joined(stream, *spliced), 0);
    Require(inflated.whole && inflated.content == wanted);
    Require(spliced->crc == Crc32(wanted));
    return;
  }
  const SpliceFallback fallback = std::get<SpliceFallback>(outcome);
  Require(fallback == SpliceFallback::HeadTooLong || fallback == SpliceFallback::NoBoundaryPastWindow);
  if (fallback == SpliceFallback::NoBoundaryPastWindow) {
    Require(!Inflate(stream, change.offset + kWindowSize + 1).boundary_past);
  }
}

void RawStream(Input& input) {
  const std::uint64_t size = input.Number(3);
  const ByteChange change{input.Number(1), static_cast<unsigned char>(input.Byte())};
  const std::string stream(input.rest());
  const Inflated original = Inflate(stream, 0);
  const auto outcome = SpliceByteChange(SourceOver(stream), stream.size(), size, Crc32(original.content), change);
  if (const auto* spliced = std::get_if<SplicedStream>(&outcome)) {
    // What zlib makes of the new stream is what it makes of the old, the
    // byte changed: the same content as far as it goes, and the same end.
    const Inflated changed = Inflate(Joined(stream, *spliced), 0);
    std::string wanted = original.content;
    Require(change.offset < wanted.size());
    wanted[change.offset] = static_cast<char>(change.value);
    Require(changed.whole == original.whole && changed.content == wanted);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  if (input.Byte() % 2 == 0) {
    ZlibStream(input);
  } else {
    RawStream(input);
  }
  return 0;
}
