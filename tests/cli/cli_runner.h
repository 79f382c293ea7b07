#pragma once

#include <string>
#include <vector>

#include "support/processes.h"

namespace zarnik::test {

// The smallest files zarnik-cli upgrades and leaves alone: the magic and the
// version byte, and a body it never reads.
inline const std::string kMap46 = "IBSP.map body";
inline const std::string kMap47 = "IBSP/map body";

// Runs the real zarnik-cli with these arguments.
inline ProcessResult RunCli(std::vector<std::string> args, const Environment& extra = {}) {
  args.insert(args.begin(), ZARNIK_CLI);
  return RunProcess(args, extra);
}

}  // namespace zarnik::test
