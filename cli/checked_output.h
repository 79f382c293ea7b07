#pragma once

#include <iosfwd>
#include <string_view>
#include <system_error>

namespace zarnik::cli {

// Standard output, checked as coreutils check it: a failed write does not
// stop the work, but the program ends with "write error: REASON" and
// status 1. The reason is the one the system gave at the first failure
// (errno, or GetLastError on Windows), since later calls overwrite it.
class CheckedOutput {
 public:
  explicit CheckedOutput(std::ostream& out) : out_(out) {}

  void Line(std::string_view text);
  std::ostream& stream() { return out_; }
  void Check();  // after writing to stream()
  // Sends what was written on at once, for lines that must be out before a
  // signal may end the program.
  void Flush();

  // Flushes, and on a failed write reports it on `err` and returns
  // kExitSomeFailed; returns `status` otherwise.
  int Finish(std::ostream& err, int status);

 private:
  std::ostream& out_;
  bool failed_ = false;
  std::error_code reason_;
};

}  // namespace zarnik::cli
