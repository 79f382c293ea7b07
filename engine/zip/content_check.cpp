/*
 * Inflates whole entries on several threads to check their sizes and CRC-32s. The threads share
 * one atomic counter, and each takes from it the next position in a list sorted by size until the
 * list runs out. A failure goes into its entry's own slot and is thrown only when all threads are
 * done, so the outcome does not depend on which thread was faster.
 */
#include "engine/zip/content_check.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
#include <thread>

#include "engine/zip/entry_content.h"
#include "engine/zip/format_error.h"

namespace zarnik::zip {
namespace {

constexpr std::size_t kContentSize = 64 * 1024;
// Each thread holds zlib's window and two buffers, some 200 KiB.
constexpr unsigned kMostThreads = 8;

void CheckWholeContent(platform::OpenFile& file, const ArchiveEntry& entry) {
  EntryContent content(file, entry.data_offset, entry.values.compressed_size, entry.method, entry.values.size);
  std::vector<char> buffer(kContentSize);
  // The content is dropped: Read itself counts the bytes and adds them to the CRC-32 that
  // ExpectEnd compares.
  while (content.Read(buffer) > 0) {
  }
  content.ExpectEnd(entry.values.crc);
}

}  // namespace

void CheckWholeContents(platform::OpenFile& file, const std::vector<const ArchiveEntry*>& entries) {
  // The largest first, so that no thread is left with a large one at the end.
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return entries[a]->values.size > entries[b]->values.size; });
  std::vector<std::exception_ptr> failures(entries.size());
  std::atomic<std::size_t> next{0};
  const auto check = [&] {
    for (std::size_t taken; (taken = next++) < order.size();) {
      const std::size_t i = order[taken];
      try {
        CheckWholeContent(file, *entries[i]);
      } catch (const FormatError& error) {
        failures[i] = std::make_exception_ptr(FormatError(error.reason(), entries[i]->name));
      } catch (...) {
        // Nothing may leave the lambda, since an exception that escapes a thread's function ends
        // the process.
        failures[i] = std::current_exception();
      }
    }
  };
  // hardware_concurrency may return 0 where the number is unknown, which the clamp turns into 1.
  const auto threads = static_cast<std::size_t>(std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads));
  {
    // A jthread joins when it is destroyed, so the end of this scope waits for the helpers before
    // `failures` is read.
    std::vector<std::jthread> helpers;
    // Counting starts at 1 because the calling thread works too: 4 threads and 10 entries make 3
    // helpers.
    for (std::size_t i = 1; i < std::min(threads, entries.size()); ++i) helpers.emplace_back(check);
    check();
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace zarnik::zip
