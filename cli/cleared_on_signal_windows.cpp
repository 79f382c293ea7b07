#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "cleared_on_signal.h"

namespace zarnik::cli {
namespace {

// Read by the console's handler, which runs on a thread of its own: the
// length is set to 0 while the text changes.
std::array<char, 1024> g_clearing{};
std::atomic<DWORD> g_clearing_length{0};

BOOL WINAPI ClearOnControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    if (const DWORD length = g_clearing_length.load(); length > 0) {
      DWORD written = 0;
      ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), g_clearing.data(), length, &written, nullptr);
    }
  }
  // Not handled: the next handler, and last the system's, ends the program.
  return FALSE;
}

}  // namespace

ClearedOnSignal::ClearedOnSignal() { ::SetConsoleCtrlHandler(ClearOnControl, TRUE); }

ClearedOnSignal::~ClearedOnSignal() {
  g_clearing_length = 0;
  ::SetConsoleCtrlHandler(ClearOnControl, FALSE);
}

void ClearedOnSignal::Set(std::string_view clearing) {
  g_clearing_length = 0;
  const std::size_t length = std::min(clearing.size(), g_clearing.size());
  if (length == 0) return;  // an empty view may hold no address to copy from
  std::memcpy(g_clearing.data(), clearing.data(), length);
  g_clearing_length = static_cast<DWORD>(length);
}

}  // namespace zarnik::cli
