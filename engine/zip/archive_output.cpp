/*
 * Writes an archive from front to back at a running offset, at_, which Append and CopyFrom move
 * forward and report to the progress callback. CopyFrom first has CopyInKernel move the bytes in
 * large pieces, then carries whatever is left through a buffer. Overwrite goes back over bytes
 * already written and leaves the offset alone.
 */
#include "engine/zip/archive_output.h"

#include <algorithm>

#include "engine/zip/zip_error.h"
#include "kernel_copy.h"

namespace zarnik::zip {
namespace {

constexpr std::size_t kCopySize = 1024 * 1024;
// What the kernel is asked to copy at once, so that progress is told as it goes.
constexpr std::uint64_t kKernelCopySize = 64 * 1024 * 1024;

}  // namespace

ArchiveOutput::ArchiveOutput(os::OpenFile& file, WriteProgress progress)
    : file_(file), progress_(std::move(progress)), buffer_(kCopySize) {}

void ArchiveOutput::Append(std::string_view bytes) {
  file_.WriteAt(bytes, at_);
  at_ += bytes.size();
  if (progress_) progress_(at_);
}

void ArchiveOutput::CopyFrom(os::OpenFile& source, std::uint64_t from, std::uint64_t to) {
  if (from > to) throw FormatError("parts of the archive overlap");
  while (from < to) {
    const std::uint64_t want = std::min(to - from, kKernelCopySize);
    const std::uint64_t copied = CopyInKernel(source, from, file_, at_, want);
    from += copied;
    at_ += copied;
    if (progress_) progress_(at_);
    // A short count ends the kernel's turn. The loop below goes on from the advanced `from`, so no
    // byte is copied twice or missed.
    if (copied < want) break;
  }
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
