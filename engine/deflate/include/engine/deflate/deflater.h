#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// zlib's stream state, which stays behind this header.
struct z_stream_s;

namespace zarnik::deflate {

// Raw deflate, as zip entries hold it, handing its output on in pieces.
class Deflater {
 public:
  using Sink = std::function<void(std::string_view)>;

  Deflater(int level, Sink sink);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Write(std::string_view bytes);
  void Finish();

  // The CRC-32 of all the content written so far, which a zip entry records.
  std::uint32_t crc() const { return crc_; }

 private:
  void Run(int flush);

  Sink sink_;
  std::unique_ptr<z_stream_s> stream_;
  std::vector<char> output_;
  std::uint32_t crc_;
};

// zlib's default level, for content deflated without another one asked.
inline constexpr int kDefaultLevel = -1;

}  // namespace zarnik::deflate
