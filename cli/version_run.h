#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "checked_output.h"
#include "cleared_on_signal.h"
#include "command_line.h"
#include "dry_run_ledger.h"
#include "engine/os/platform_file.h"
#include "engine/upgrade/map_archive.h"
#include "engine/upgrade/upgrade_file.h"
#include "failure_line.h"
#include "map_targets.h"

namespace zarnik::cli {

// Upgrades or reverts (in a dry run: examines) one target after another,
// printing a line for each, and keeps the tally for the summary.
class VersionRun {
 public:
  VersionRun(const Options& options, CheckedOutput& out, std::ostream& err);

  void Process(const MapTarget& target);
  void PrintSummary();  // only when there was not exactly one file
  bool AnyFailed() const { return failed_ > 0; }

 private:
  void ProcessFile(const os::FileLocation& location);
  void ProcessArchive(const os::FileLocation& location);
  void TellArchive(const std::filesystem::path& path, const upgrade::ArchiveReport& report);
  // A file, or a map inside a pack.
  struct Named {
    const std::filesystem::path& path;
    const std::string* entry = nullptr;
  };

  void Tell(upgrade::ChangeResult result, const Named& named);
  // One line of the outcome for `named`, as text or, with --json, as JSON.
  void Say(std::string_view outcome, const Named& named, std::string_view why = {},
           std::optional<int> before = std::nullopt, std::optional<int> after = std::nullopt);
  void Fail(const TargetFailure& failure);

  const Options& options_;
  const upgrade::VersionChange change_;
  CheckedOutput& out_;
  std::ostream& err_;
  // A long rewrite of an archive shows how far it has got (ProgressLine),
  // a line cleared when the run is cut off.
  const bool show_progress_;
  std::optional<ClearedOnSignal> cleared_on_signal_;
  DryRunLedger ledger_;
  int changed_ = 0;
  int unchanged_ = 0;
  int failed_ = 0;
};

}  // namespace zarnik::cli
