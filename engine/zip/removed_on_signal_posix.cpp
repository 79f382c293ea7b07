#include "removed_on_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <string>

namespace zarnik {
namespace {

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP};

// Read by the handler, which may run at any moment: a name set before the
// handlers are and cleared before it changes.
std::string g_name;
int g_folder = -1;
const char* volatile g_pending = nullptr;
std::array<struct sigaction, kEndingSignals.size()> g_previous{};
std::array<bool, kEndingSignals.size()> g_installed{};

extern "C" void RemoveAndEnd(int signal) {
  if (const char* name = g_pending) ::unlinkat(g_folder, name, 0);
  // Ended as the signal ends a program, so that a shell or a parent sees
  // that it was interrupted: the default action, raised again, acts once
  // this handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(int folder, const std::string& name) {
  g_name = name;
  g_folder = folder;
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
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (g_installed[i]) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  }
  Release();
}

void RemovedOnSignal::Release() { g_pending = nullptr; }

}  // namespace zarnik
