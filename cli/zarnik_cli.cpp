/*
 * Takes one call of the program from arguments to exit status: the parsed options pick one of two
 * runs, the targets go through its Process one by one, and any failure among them sets the status.
 * Parser and runs write through the same CheckedOutput, and what its Finish returns is the final
 * status.
 */
#include "cli/zarnik_cli.h"

#include <utility>
#include <vector>

#include "checked_output.h"
#include "command_line.h"
#include "info_run.h"
#include "map_targets.h"
#include "version_run.h"
#include "wildcards.h"

namespace zarnik::cli {
namespace {

// The PATHs' files in the order named: each PATH's wildcards expanded, then
// its folders walked.
std::vector<MapTarget> Targets(const Options& options) {
  std::vector<MapTarget> targets;
  for (MapTarget& named : ExpandWildcards(options.paths)) {
    // A name that already carries an error is passed on unwalked, so it keeps its place in the
    // order.
    if (named.walk_error) {
      targets.push_back(std::move(named));
      continue;
    }
    for (MapTarget& target : CollectTargets({named.path}, options.recursive)) targets.push_back(std::move(target));
  }
  return targets;
}

template <typename Run>
int RunOverTargets(Run& run, const Options& options) {
  for (const MapTarget& target : Targets(options)) run.Process(target);
  return run.AnyFailed() ? upgrade::kExitSomeFailed : upgrade::kExitSuccess;
}

int Work(const Options& options, CheckedOutput& out, std::ostream& err) {
  if (options.mode == Mode::Info) {
    InfoRun run(options, out, err);
    return RunOverTargets(run, options);
  }
  VersionRun run(options, out, err);
  const int status = RunOverTargets(run, options);
  run.PrintSummary();
  return status;
}

}  // namespace

int RunZarnikCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CheckedOutput checked(out);
  int status = upgrade::kExitSuccess;
  // Without options no run starts, and Finish gets `status` as parsing left it.
  if (const auto options = ParseCommandLine(argc, argv, checked.stream(), err, status)) {
    status = Work(*options, checked, err);
  }
  return checked.Finish(err, status);
}

}  // namespace zarnik::cli
