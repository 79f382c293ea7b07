#pragma once

// A progress line cleared when the program is ended by Ctrl+C (on POSIX
// systems also SIGTERM and SIGHUP) while it is drawn, so that the shell's
// next prompt starts on a clean line. The text that clears the line is kept
// ready beforehand: a signal handler can do no more than write it.

#include <string_view>

namespace zarnik::cli {

class ClearedOnSignal {
 public:
  // Watches for the ending signals from now on (one that is ignored stays
  // ignored), passing each on as it would have ended the program.
  ClearedOnSignal();
  ~ClearedOnSignal();
  ClearedOnSignal(const ClearedOnSignal&) = delete;
  ClearedOnSignal& operator=(const ClearedOnSignal&) = delete;

  // What clears the line now on standard error; empty when none is drawn.
  static void Set(std::string_view clearing);
};

}  // namespace zarnik::cli
