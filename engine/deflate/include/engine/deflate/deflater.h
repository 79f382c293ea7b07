#pragma once

#include <zlib.h>

#include <functional>
#include <string_view>
#include <vector>

namespace zarnik::zip {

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

 private:
  void Run(int flush);

  Sink sink_;
  z_stream stream_{};
  std::vector<char> output_;
};

}  // namespace zarnik::zip
