/*
 * Runs programs and single steps in child processes and brings back what they produced.
 * StartProcess returns while the child is still running, with its output going to memory files,
 * which cannot fill up and block it as a pipe could. WaitForProcess then collects the ending,
 * reads both files and closes them, so it may be called only once for each started process.
 */
#include "support/processes.h"

#include <grp.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace zarnik::test {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  // The child's writes moved the file offset that it shares with this descriptor, so reading goes
  // by explicit offsets from 0.
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
    if (got < 0) Fail("reading a child's output");
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

bool IsRoot() { return ::geteuid() == 0; }

}  // namespace

StartedProcess StartProcess(const std::vector<std::string>& argv, const Environment& extra) {
  // The child loses these descriptors when the program starts; the copies made by dup2 below stay
  // open.
  StartedProcess process{-1, ::memfd_create("stdout", MFD_CLOEXEC), ::memfd_create("stderr", MFD_CLOEXEC)};
  if (process.out < 0 || process.err < 0) Fail("memfd_create");

  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // A variable that is also in the extra ones is left out here, so that its name does not appear
    // twice.
    if (!extra.contains(text.substr(0, text.find('=')))) environment.push_back(text);
  }
  for (const auto& [name, value] : extra) environment.push_back(name + "=" + value);

  // These pointers lead into the strings above, so the environment must be complete before they
  // are taken.
  std::vector<char*> args, envs;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  for (const auto& env : environment) envs.push_back(const_cast<char*>(env.c_str()));
  args.push_back(nullptr);
  envs.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, process.out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, process.err, STDERR_FILENO);
  pid_t pid = -1;
  const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envs.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // posix_spawnp returns its error instead of setting errno, which Fail reads.
    errno = error;
    Fail("starting " + argv[0]);
  }
  process.pid = pid;
  return process;
}

ProcessResult WaitForProcess(const StartedProcess& process) {
  int status = 0;
  while (::waitpid(process.pid, &status, 0) < 0) {
    if (errno != EINTR) Fail("waitpid");
  }
  ProcessResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadAll(process.out);
  result.err = ReadAll(process.err);
  ::close(process.out);
  ::close(process.err);
  return result;
}

bool WaitUntilStopped(const StartedProcess& process) {
  // WNOWAIT leaves an ending for WaitForProcess to collect.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(process.pid), &info, WSTOPPED | WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) Fail("waitid");
  }
  return info.si_code == CLD_STOPPED;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const Environment& extra) {
  return WaitForProcess(StartProcess(argv, extra));
}

std::vector<std::string> AsUnprivileged(std::vector<std::string> argv) {
  if (!IsRoot()) return argv;
  const std::string id = std::to_string(kUnprivilegedId);
  // As root, {"ls"} becomes setpriv, its options with 65534 for both IDs, "--" and "ls".
  argv.insert(argv.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
  return argv;
}

std::string RunUnprivileged(const std::function<std::string()>& step) {
  int channel[2];
  if (::pipe(channel) != 0) Fail("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    ::close(channel[0]);
    // The groups must go first: once the user ID has changed, the process may no longer change
    // them.
    if (IsRoot() &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0)) {
      ::_exit(1);
    }
    const std::string answer = step();
    const bool sent = ::write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[512];
  // Reads to the end before waiting, because a child with an answer larger than the pipe holds
  // could not finish otherwise.
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno != EINTR) Fail("reading from the child");
    if (got > 0) answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the unprivileged step failed");
  return answer;
}

std::string FailureAsUnprivileged(const std::function<void()>& step) {
  // An exception cannot cross from the child to this process, so its message travels as the step's
  // answer.
  return RunUnprivileged([&] {
    try {
      step();
      return std::string();
    } catch (const std::exception& error) {
      return std::string(error.what());
    }
  });
}

}  // namespace zarnik::test
