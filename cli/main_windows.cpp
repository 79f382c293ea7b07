// zarnik-cli.exe: the map upgrade engine for cmd, PowerShell and batch work.

#include <windows.h>

#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_stream_windows.h"
#include "cli/zarnik_cli.h"

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace

// The arguments come as UTF-16 (-municode), whatever the system's code
// page; the rest of the program takes them, and writes, as UTF-8.
int wmain(int argc, wchar_t** argv) {
  zarnik::cli::ConsoleStreamBuffer out_buffer(STD_OUTPUT_HANDLE);
  zarnik::cli::ConsoleStreamBuffer err_buffer(STD_ERROR_HANDLE);
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);

  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(Utf8(argv[i]));
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  try {
    return zarnik::cli::RunZarnikCli(argc, pointers.data(), out, err);
  } catch (const std::exception& error) {
    err << "zarnik-cli: " << error.what() << std::endl;
    return zarnik::cli::kExitSomeFailed;
  }
}
