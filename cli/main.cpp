// zarnik-cli: the map upgrade engine for shells and batch work.

#include <iostream>

#include "cli/command_line.h"
#include "cli/map_targets.h"
#include "cli/upgrade_run.h"

int main(int argc, char** argv) {
  using namespace zarnik::cli;

  int exit_status = kExitSuccess;
  const auto options = ParseCommandLine(argc, argv, exit_status);
  if (!options) return exit_status;

  UpgradeRun run(*options, std::cout, std::cerr);
  for (const MapTarget& target : CollectTargets(options->paths, options->recursive)) {
    run.Process(target);
  }
  run.PrintSummary();
  return run.AnyFailed() ? kExitSomeFailed : kExitSuccess;
}
