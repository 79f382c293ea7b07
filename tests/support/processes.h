#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zarnik::test {

struct ProcessResult {
  int exit_status = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
};

using Environment = std::map<std::string, std::string>;

// A running program whose standard output and error go to files that
// vanish once read.
struct StartedProcess {
#ifdef _WIN32
  void* process;  // handles
  void* out;
  void* err;
#else
  int pid;
  int out;
  int err;
#endif
};

// Starts a program (looked up on PATH), without a shell, with `extra`
// added to this process's environment.
StartedProcess StartProcess(const std::vector<std::string>& argv, const Environment& extra = {});

// Waits for a started process and collects what it printed.
ProcessResult WaitForProcess(const StartedProcess& process);

#ifdef _WIN32
// The same with UTF-16 arguments, which can hold what no UTF-8 text can:
// half of a surrogate pair, alone.
StartedProcess StartProcess(const std::vector<std::wstring>& argv, const Environment& extra = {});

// The same with this very command line, which the program parses itself:
// for cmd, whose rules are not the C runtime's.
StartedProcess StartCommandLine(std::wstring line, const Environment& extra = {});
#endif

ProcessResult RunProcess(const std::vector<std::string>& argv, const Environment& extra = {});

#ifndef _WIN32
// The user that tests about access rights run as: root is not refused
// anything, so those steps drop to this user when run as root.
inline constexpr unsigned kUnprivilegedId = 65534;

// `argv` run through setpriv as the unprivileged user when this process is
// root, as it is when not.
std::vector<std::string> AsUnprivileged(std::vector<std::string> argv);

// Waits until a started process has stopped itself (SIGSTOP, as the fault
// library's ZARNIK_STOP_AT makes it); false when it ended instead or did
// not stop at all.
bool WaitUntilStopped(const StartedProcess& process);

// Runs `step` in a child process that has dropped to the unprivileged user
// (when root) and returns what it returned.
std::string RunUnprivileged(const std::function<std::string()>& step);

// Runs `step` as RunUnprivileged does and returns what it threw, or ""
// when it threw nothing: what a user's own moves in their folder meet.
std::string FailureAsUnprivileged(const std::function<void()>& step);
#endif

}  // namespace zarnik::test
