/*
 * Inflates a list of entries on several threads and collects what fails. The constructor sorts
 * indexes by size and starts the threads, which draw their work from one shared counter. Finish
 * joins them and only then reads the failures, turning damage into a list and throwing anything
 * else.
 */
#include "content_check.h"

#include <algorithm>
#include <numeric>

#include "engine/zip/entry_content.h"
#include "engine/zip/zip_error.h"

namespace zarnik::upgrade {
namespace {

constexpr std::size_t kContentSize = 64 * 1024;
// Each thread holds zlib's window and two buffers, some 200 KiB.
constexpr unsigned kMostThreads = 8;

void CheckWholeContent(os::OpenFile& file, const zip::ArchiveEntry& entry) {
  zip::EntryContent content(file, entry.data_offset, entry.values.compressed_size, entry.method, entry.values.size);
  std::vector<char> buffer(kContentSize);
  while (content.Read(buffer) > 0) {
  }
  content.ExpectEnd(entry.values.crc);
}

}  // namespace

WholeContentCheck::WholeContentCheck(os::OpenFile& file, std::vector<const zip::ArchiveEntry*> entries)
    : file_(file), entries_(std::move(entries)), order_(entries_.size()), failures_(entries_.size()) {
  // The largest first, so that no thread is left with a large one at the end.
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  // Only indexes are sorted, so failures_ keeps the caller's order: sizes 5, 90, 20 give order_ 1,
  // 2, 0.
  std::sort(order_.begin(), order_.end(),
            [&](std::size_t a, std::size_t b) { return entries_[a]->values.size > entries_[b]->values.size; });
  // hardware_concurrency may return 0 when the count is unknown, which the clamp raises to 1.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads);
  for (std::size_t i = 0; i < std::min<std::size_t>(threads, entries_.size()); ++i) {
    threads_.emplace_back([this] { CheckEntries(); });
  }
}

void WholeContentCheck::CheckEntries() {
  // The atomic increment hands each position to one thread alone.
  for (std::size_t taken; (taken = next_++) < order_.size();) {
    const std::size_t i = order_[taken];
    try {
      CheckWholeContent(file_, *entries_[i]);
    } catch (const zip::FormatError& error) {
      // Each index has its own slot, so no lock is needed. An exception leaving the thread would
      // end the program.
      failures_[i] = std::make_exception_ptr(zip::FormatError(error, entries_[i]->name));
    } catch (...) {
      failures_[i] = std::current_exception();
    }
  }
}

std::vector<zip::FormatError> WholeContentCheck::Finish() {
  for (std::jthread& thread : threads_) thread.join();
  threads_.clear();
  std::vector<zip::FormatError> damaged;
  for (const std::exception_ptr& failure : failures_) {
    if (!failure) continue;
    try {
      // Anything but a FormatError passes through to the caller.
      std::rethrow_exception(failure);
    } catch (const zip::FormatError& error) {
      damaged.push_back(error);
    }
  }
  return damaged;
}

}  // namespace zarnik::upgrade
