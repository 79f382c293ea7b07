/*
 * Passes text to the wrapped stream and remembers the first failure with the system's reason,
 * which Finish turns into the exit status at the end.
 */
#include "checked_output.h"

#include <cerrno>
#include <ostream>

#include "command_line.h"
#ifdef _WIN32
#include "engine/os/windows_error.h"
#endif

namespace zarnik::cli {

void CheckedOutput::Line(std::string_view text) {
  out_ << text << '\n';
  Check();
}

void CheckedOutput::Check() {
  if (out_ || failed_) return;
  failed_ = true;
#ifdef _WIN32
  reason_ = os::LastWindowsError();  // left by the console stream's failed WriteFile
#else
  reason_ = std::error_code(errno, std::generic_category());
#endif
}

void CheckedOutput::Flush() {
  out_.flush();
  Check();
}

int CheckedOutput::Finish(std::ostream& err, int status) {
  // Buffered text may fail only once it is sent on, so the flush must precede the check.
  out_.flush();
  Check();
  if (!failed_) return status;
  err << "zarnik-cli: write error";
  if (reason_) err << ": " << reason_.message();
  err << '\n';
  return upgrade::kExitSomeFailed;
}

}  // namespace zarnik::cli
