#pragma once

#include <iosfwd>

#include "cli/command_line.h"
#include "cli/map_targets.h"

namespace zarnik::cli {

// Upgrades (or, in a dry run, inspects) one target after another, printing a
// line for each, and keeps the tally for the summary.
class UpgradeRun {
 public:
  UpgradeRun(const Options& options, std::ostream& out, std::ostream& err);

  void Process(const MapTarget& target);
  void PrintSummary() const;  // only when there was not exactly one file
  bool AnyFailed() const { return failed_ > 0; }

 private:
  void ProcessFile(const std::filesystem::path& path);
  void Say(std::string_view verb, const std::filesystem::path& path, std::string_view why = {});

  const Options& options_;
  std::ostream& out_;
  std::ostream& err_;
  int upgraded_ = 0;
  int unchanged_ = 0;
  int failed_ = 0;
};

}  // namespace zarnik::cli
