#pragma once

// A file that is removed when the program is ended by SIGINT, SIGTERM or
// SIGHUP (Ctrl+C, kill, a closed terminal) while it exists, before the
// program ends as the signal would end it. One at a time: a rewrite makes
// one temporary file at once.

#include <filesystem>

namespace zarnik {

class RemovedOnSignal {
 public:
  explicit RemovedOnSignal(const std::filesystem::path& path);
  // Puts back the handlers there were before.
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // The file is no longer to be removed (it has been renamed into place).
  void Release();
};

}  // namespace zarnik
