#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "cleared_on_signal.h"

namespace zarnik::cli {
namespace {

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP};

// Read by the handler at any moment: the length is set to 0 while the text
// changes.
std::array<char, 1024> g_clearing{};
volatile sig_atomic_t g_clearing_length = 0;
std::array<struct sigaction, kEndingSignals.size()> g_previous{};
std::array<bool, kEndingSignals.size()> g_installed{};

extern "C" void ClearAndEnd(int signal) {
  if (const auto length = static_cast<std::size_t>(g_clearing_length); length > 0) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, g_clearing.data(), length);
  }
  // Passed on as it came: to what handled it before, or to the default,
  // which ends the program as the signal does, once this returns.
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
  }
  ::raise(signal);
}

}  // namespace

ClearedOnSignal::ClearedOnSignal() {
  struct sigaction handler {};
  handler.sa_handler = ClearAndEnd;
  ::sigemptyset(&handler.sa_mask);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    g_installed[i] = ::sigaction(kEndingSignals[i], nullptr, &g_previous[i]) == 0 &&
                     g_previous[i].sa_handler != SIG_IGN && ::sigaction(kEndingSignals[i], &handler, nullptr) == 0;
  }
}

ClearedOnSignal::~ClearedOnSignal() {
  g_clearing_length = 0;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (g_installed[i]) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  }
}

void ClearedOnSignal::Set(std::string_view clearing) {
  g_clearing_length = 0;
  const std::size_t length = std::min(clearing.size(), g_clearing.size());
  if (length == 0) return;  // an empty view may hold no address to copy from
  std::memcpy(g_clearing.data(), clearing.data(), length);
  g_clearing_length = static_cast<sig_atomic_t>(length);
}

}  // namespace zarnik::cli
