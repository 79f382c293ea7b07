#include "cli/version_run.h"

#include <ostream>
#include <string>

#include "cli/failure_line.h"
#include "cli/quoted_path.h"
#include "engine/file_error.h"

namespace zarnik::cli {

VersionRun::VersionRun(const Options& options, CheckedOutput& out, std::ostream& err)
    : options_(options),
      change_(options.mode == Mode::Revert ? VersionChange::Revert : VersionChange::Upgrade),
      out_(out),
      err_(err) {}

void VersionRun::Process(const MapTarget& target) {
  try {
    if (target.walk_error) throw FileError(target.path, target.walk_error);
    ProcessFile(target.path);
  } catch (const FileError& error) {
    ++failed_;
    err_ << FailureLine(error) << '\n';
  }
}

void VersionRun::ProcessFile(const std::filesystem::path& path) {
  const bool upgrade = change_ == VersionChange::Upgrade;
  ChangeResult result = ChangeMapVersion(path, change_, options_.dry_run ? ChangeMode::DryRun : ChangeMode::Write);
  // A real run would find a file named a second time already changed.
  if (options_.dry_run && result == ChangeResult::Changed && ledger_.SeenBefore(path)) {
    result = ChangeResult::AlreadyDone;
  }
  switch (result) {
    case ChangeResult::Changed:
      ++changed_;
      if (options_.dry_run) return Say(upgrade ? "would upgrade " : "would revert ", path);
      return Say(upgrade ? "upgraded  " : "reverted  ", path);
    case ChangeResult::AlreadyDone:
      ++unchanged_;
      return Say("unchanged ", path, upgrade ? " (already version 47)" : " (already version 46)");
    case ChangeResult::NotApplicable:
      ++unchanged_;
      return Say("unchanged ", path, upgrade ? " (not a version 46 map)" : " (not an upgraded version 46 map)");
  }
}

void VersionRun::Say(std::string_view verb, const std::filesystem::path& path, std::string_view why) {
  if (!options_.quiet) out_.Line(std::string(verb) + QuotedPath(path) + std::string(why));
}

void VersionRun::PrintSummary() {
  if (options_.quiet || changed_ + unchanged_ + failed_ == 1) return;
  const bool upgrade = change_ == VersionChange::Upgrade;
  const std::string done = options_.dry_run ? (upgrade ? " would be upgraded, " : " would be reverted, ")
                                            : (upgrade ? " upgraded, " : " reverted, ");
  out_.Line(std::to_string(changed_) + done + std::to_string(unchanged_) + " unchanged, " + std::to_string(failed_) +
            " failed");
}

}  // namespace zarnik::cli
