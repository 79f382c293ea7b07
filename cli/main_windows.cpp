// zarnik-cli.exe: the map upgrade engine for cmd, PowerShell and batch work.

#include <windows.h>

#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "cli/console_stream_windows.h"
#include "cli/zarnik_cli.h"
#include "engine/os/wide_text_windows.h"
#include "engine/upgrade/exit_status.h"

namespace {

// Ctrl+C, Ctrl+Break and the console's closing end the program as Windows
// ends a console program then, with STATUS_CONTROL_C_EXIT, once the
// handlers set up later (a pack's temporary file, the progress line) have
// done their part: Wine's own last handler would end it with status 0.
BOOL WINAPI EndAsWindowsDoes(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

// The arguments come as UTF-16 (-municode), whatever the system's code
// page; the rest of the program takes them, and writes, as UTF-8.
int wmain(int argc, wchar_t** argv) {
  // First, so that it is the last handler asked.
  ::SetConsoleCtrlHandler(EndAsWindowsDoes, TRUE);
  zarnik::cli::ConsoleStreamBuffer out_buffer(STD_OUTPUT_HANDLE);
  zarnik::cli::ConsoleStreamBuffer err_buffer(STD_ERROR_HANDLE);
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);

  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(zarnik::os::Narrow(argv[i]));
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  try {
    return zarnik::cli::RunZarnikCli(argc, pointers.data(), out, err);
  } catch (const std::exception& error) {
    err << "zarnik-cli: " << error.what() << std::endl;
    return zarnik::upgrade::kExitSomeFailed;
  }
}
