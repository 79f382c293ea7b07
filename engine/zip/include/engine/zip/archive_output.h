#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/os/platform_file.h"

namespace zarnik::zip {

// Told how many bytes of the new archive are written, as it grows.
using WriteProgress = std::function<void(std::uint64_t written)>;

// The new archive, written from its start on.
class ArchiveOutput {
 public:
  ArchiveOutput(os::OpenFile& file, WriteProgress progress);

  void Append(std::string_view bytes);
  // Appends the bytes of `source` from `from` up to `to`, as they are: by
  // the kernel where it can (CopyInKernel), else read and written in large
  // pieces.
  void CopyFrom(os::OpenFile& source, std::uint64_t from, std::uint64_t to);
  void Overwrite(std::string_view bytes, std::uint64_t at);
  std::uint64_t at() const { return at_; }

 private:
  os::OpenFile& file_;
  WriteProgress progress_;
  std::vector<char> buffer_;
  std::uint64_t at_ = 0;
};

}  // namespace zarnik::zip
