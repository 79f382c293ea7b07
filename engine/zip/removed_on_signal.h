#pragma once

// A file that is removed when the program is ended by SIGINT, SIGTERM or
// SIGHUP (Ctrl+C, kill, a closed terminal) while it exists, before the
// program ends as the signal would end it. One at a time: a rewrite makes
// one temporary file at once.

#include <signal.h>

#include <string>

namespace zarnik {

class RemovedOnSignal {
 public:
  // The file `name` in the folder open as `folder`, which stays open while
  // this lasts; only while that name still names the file open as `file`.
  RemovedOnSignal(int folder, const std::string& name);
  // Puts back the handlers there were before and then, when the signals were
  // held, lets through one that came meanwhile.
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // The file is the one open as `file`: a name that has come to name
  // anything else is not removed.
  void Made(int file);

  // The file is about to take the place of the file it replaces: from now
  // on it is not removed, and the signals wait until this is destroyed.
  void Hold();

 private:
  bool held_ = false;
  sigset_t unheld_{};
};

}  // namespace zarnik
