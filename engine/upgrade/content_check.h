#pragma once

// The whole content of deflated entries inflated by zlib against their
// CRC-32s, on threads of its own while the new archive is written: the check
// that lets a map changed in its stream keep the rest of its original bytes,
// which are copied unread.

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "engine/os/platform_file.h"
#include "engine/zip/archive_reader.h"
#include "engine/zip/zip_error.h"

namespace zarnik::upgrade {

class WholeContentCheck {
 public:
  // Starts inflating each of `entries` whole, on as many threads as the
  // machine runs at once (at most a few), largest first, never past the
  // size its header gives. `file` and the entries must outlive the check.
  WholeContentCheck(os::OpenFile& file, std::vector<const zip::ArchiveEntry*> entries);
  ~WholeContentCheck() = default;  // waits for the threads, throwing nothing
  WholeContentCheck(const WholeContentCheck&) = delete;
  WholeContentCheck& operator=(const WholeContentCheck&) = delete;

  // Waits for the check to end, and returns the failure of each entry that
  // is corrupt, not the size its header says or not of its CRC-32 (a
  // FormatError naming it), in the order given. Throws the failure of the
  // first entry whose data cannot be read (a FileError).
  std::vector<zip::FormatError> Finish();

 private:
  void CheckEntries();

  os::OpenFile& file_;
  std::vector<const zip::ArchiveEntry*> entries_;
  std::vector<std::size_t> order_;  // indexes of entries_, largest first
  std::vector<std::exception_ptr> failures_;
  std::atomic<std::size_t> next_{0};
  std::vector<std::jthread> threads_;  // last, so that they end before the rest is destroyed
};

}  // namespace zarnik::upgrade
