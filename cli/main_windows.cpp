// zarnik-cli.exe: the map upgrade engine for cmd, PowerShell and batch work.

#include <windows.h>

#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "cli/console_stream_windows.h"
#include "cli/zarnik_cli.h"
#include "engine/exit_status.h"
#include "engine/wide_text_windows.h"

// The arguments come as UTF-16 (-municode), whatever the system's code
// page; the rest of the program takes them, and writes, as UTF-8.
int wmain(int argc, wchar_t** argv) {
  zarnik::cli::ConsoleStreamBuffer out_buffer(STD_OUTPUT_HANDLE);
  zarnik::cli::ConsoleStreamBuffer err_buffer(STD_ERROR_HANDLE);
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);

  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(zarnik::Narrow(argv[i]));
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  try {
    return zarnik::cli::RunZarnikCli(argc, pointers.data(), out, err);
  } catch (const std::exception& error) {
    err << "zarnik-cli: " << error.what() << std::endl;
    return zarnik::kExitSomeFailed;
  }
}
