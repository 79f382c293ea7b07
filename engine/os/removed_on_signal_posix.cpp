#include "engine/os/removed_on_signal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>

namespace zarnik::os {
namespace {

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP};

// Read by the handler, which may run at any moment: a name set before the
// handlers are and cleared before it changes.
std::string g_name;
int g_folder = -1;
const char* volatile g_pending = nullptr;
volatile dev_t g_device = 0;
volatile ino_t g_inode = 0;
std::array<struct sigaction, kEndingSignals.size()> g_previous{};
std::array<bool, kEndingSignals.size()> g_installed{};

sigset_t EndingSignals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (const int signal : kEndingSignals) ::sigaddset(&set, signal);
  return set;
}

extern "C" void RemoveAndEnd(int signal) {
  // Before the file is made the name is nobody's; once it is, only the file
  // made here is removed, not what another program may have put there.
  struct stat info {};
  if (const char* name = g_pending;
      name != nullptr && (g_inode == 0 || (::fstatat(g_folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                                           info.st_dev == g_device && info.st_ino == g_inode))) {
    ::unlinkat(g_folder, name, 0);
  }
  // Passed on as it came, to what handled it before (the program's own
  // clean-up) or to the default action, which ends the program as the
  // signal does, so that a shell or a parent sees that it was interrupted:
  // raised again, it acts once this handler returns.
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
  }
  ::raise(signal);
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(int folder, const std::string& name) {
  g_name = name;
  g_folder = folder;
  g_inode = 0;
  g_pending = g_name.c_str();
  struct sigaction handler {};
  handler.sa_handler = RemoveAndEnd;
  ::sigemptyset(&handler.sa_mask);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    // A signal that is ignored (a run under nohup) stays ignored.
    g_installed[i] = ::sigaction(kEndingSignals[i], nullptr, &g_previous[i]) == 0 &&
                     g_previous[i].sa_handler != SIG_IGN && ::sigaction(kEndingSignals[i], &handler, nullptr) == 0;
  }
}

RemovedOnSignal::~RemovedOnSignal() {
  g_pending = nullptr;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (g_installed[i]) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  }
  if (held_) ::pthread_sigmask(SIG_SETMASK, &unheld_, nullptr);
}

void RemovedOnSignal::Made(int file) {
  struct stat info {};
  if (::fstat(file, &info) != 0) return;
  // The inode last: the handler compares once it is set.
  g_device = info.st_dev;
  g_inode = info.st_ino;
}

void RemovedOnSignal::Hold() {
  const sigset_t ending = EndingSignals();
  held_ = ::pthread_sigmask(SIG_BLOCK, &ending, &unheld_) == 0;
  g_pending = nullptr;
}

}  // namespace zarnik::os
