#pragma once

// A file that is removed when the program is ended by SIGINT, SIGTERM or
// SIGHUP (Ctrl+C, kill, a closed terminal) while it exists, before the
// program ends as the signal would end it. One at a time: a rewrite makes
// one temporary file at once.

#include <string>

namespace zarnik {

class RemovedOnSignal {
 public:
  // The file `name` in the folder open as `folder`, which stays open while
  // this lasts.
  RemovedOnSignal(int folder, const std::string& name);
  // Puts back the handlers there were before.
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // The file is no longer to be removed (it has been renamed into place).
  void Release();
};

}  // namespace zarnik
