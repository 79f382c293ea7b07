// print_arguments.exe ARGUMENT...: writes each argument that the C runtime
// made of the command line as UTF-8, ended by a NUL, so that a test sees
// what a program started from cmd is handed.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "engine/os/wide_text_windows.h"

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  for (int i = 1; i < argc; ++i) {
    const std::string text = zarnik::os::Narrow(argv[i]);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\0', stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
