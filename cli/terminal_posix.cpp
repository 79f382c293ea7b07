/*
 * Asks isatty about file descriptor 2; an error counts as no terminal.
 */
#include <unistd.h>

#include "terminal.h"

namespace zarnik::cli {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace zarnik::cli
