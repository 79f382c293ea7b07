#pragma once

#include <iosfwd>

namespace zarnik::cli {

// The whole of zarnik-cli: parses the arguments, does the work, writes to
// `out` and `err` and returns the exit status.
int RunZarnikCli(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace zarnik::cli
