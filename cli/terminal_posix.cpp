#include <unistd.h>

#include "cli/terminal.h"

namespace zarnik::cli {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace zarnik::cli
