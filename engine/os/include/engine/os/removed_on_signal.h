#pragma once

// A file that is removed when the program is ended by SIGINT, SIGTERM or
// SIGHUP (Ctrl+C, kill, a closed terminal) while it exists, before the
// program ends as the signal would end it; on Windows by the console's
// Ctrl+C, Ctrl+Break or closing, which the system hands to the program's
// handlers on a thread of its own: the file is removed there, and the event
// passed on to the handlers set up before, the last of which ends the
// program. One at a time: a rewrite makes one temporary file at once.

#ifdef _WIN32
#include <functional>
#include <string>

namespace zarnik::os {

class RemovedOnSignal {
 public:
  // The file whose long-form path is `name`, once Make has made it.
  explicit RemovedOnSignal(std::wstring name);
  // Stops watching for the events. One that came while they were held goes
  // on from here, which ends the program.
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // Makes the file by `make`, which returns its handle or
  // INVALID_HANDLE_VALUE. An event waits while it is made, so that a file
  // made is always known by its handle; once one has come, nothing is made
  // and this waits for the program's end.
  void* Make(const std::function<void*()>& make);

  // The file's handle is about to be closed and the file to take the place
  // of the file it replaces: from now on it is not removed, and the events
  // wait until this is destroyed.
  void Hold();

 private:
  const std::wstring name_;
};

// Marks the file open as `file` to go when its last handle is closed, only
// while the long-form path `name` still names it: Wine removes a file by the
// name it was opened under, which may have come to name another.
void RemoveWhileNamed(void* file, const wchar_t* name);

}  // namespace zarnik::os
#else
#include <signal.h>

#include <string>

namespace zarnik::os {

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

}  // namespace zarnik::os
#endif
