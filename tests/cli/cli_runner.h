#pragma once

#include <string>
#include <vector>

#include "support/processes.h"

namespace zarnik::test {

// Runs the real zarnik-cli with these arguments.
inline ProcessResult RunCli(std::vector<std::string> args, const Environment& extra = {}) {
  args.insert(args.begin(), ZARNIK_CLI);
  return RunProcess(args, extra);
}

}  // namespace zarnik::test
