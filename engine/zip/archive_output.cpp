#include "engine/zip/archive_output.h"

#include <algorithm>

#include "engine/zip/format_error.h"
#include "engine/zip/kernel_copy.h"

namespace zarnik::zip {
namespace {

constexpr std::size_t kCopySize = 1024 * 1024;

}  // namespace

ArchiveOutput::ArchiveOutput(platform::OpenFile& file) : file_(file), buffer_(kCopySize) {}

void ArchiveOutput::Append(std::string_view bytes) {
  file_.WriteAt(bytes, at_);
  at_ += bytes.size();
}

void ArchiveOutput::CopyFrom(platform::OpenFile& source, std::uint64_t from, std::uint64_t to) {
  if (from > to) throw FormatError("parts of the archive overlap");
  const std::uint64_t copied = CopyInKernel(source, from, file_, at_, to - from);
  from += copied;
  at_ += copied;
  while (from < to) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, buffer_.size()));
    if (source.ReadAt(std::span(buffer_.data(), want), from) != want) {
      throw FormatError("the archive ends before its end record");
    }
    Append({buffer_.data(), want});
    from += want;
  }
}

void ArchiveOutput::Overwrite(std::string_view bytes, std::uint64_t at) { file_.WriteAt(bytes, at); }

}  // namespace zarnik::zip
