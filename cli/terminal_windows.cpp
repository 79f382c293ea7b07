/*
 * GetConsoleMode succeeds only for a console handle, so redirected output yields false.
 */
#include <windows.h>

#include "terminal.h"

namespace zarnik::cli {

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace zarnik::cli
