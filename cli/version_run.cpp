/*
 * Changes the version of map files and of maps inside archives, or in a dry run tells what would
 * change. Process lets ProcessTarget choose between file and archive through a callback; both ways
 * end in Tell, which counts a result and words it, and Say, which prints it. The counts gather
 * across calls, so PrintSummary comes last.
 */
#include "version_run.h"

#include <ostream>
#include <string>

#include "engine/zip/map_archive.h"
#include "failure_line.h"
#include "progress_line.h"
#include "quoted_path.h"
#include "terminal.h"

namespace zarnik::cli {

// Every mode but Revert is treated as an upgrade here.
VersionRun::VersionRun(const Options& options, CheckedOutput& out, std::ostream& err)
    : options_(options),
      change_(options.mode == Mode::Revert ? VersionChange::Revert : VersionChange::Upgrade),
      out_(out),
      err_(err),
      show_progress_(!options.quiet && StandardErrorIsTerminal()) {}

void VersionRun::Process(const MapTarget& target) {
  const bool done = ProcessTarget(target, err_, [this](const std::filesystem::path& path, bool archive) {
    archive ? ProcessArchive(path) : ProcessFile(path);
  });
  // A target that fails adds one to the count, however many maps it holds.
  if (!done) ++failed_;
}

void VersionRun::ProcessFile(const std::filesystem::path& path) {
  // The ledger is asked only in a dry run and only about a file that would change, since && stops
  // at the first false operand.
  ChangeResult result = ChangeMapVersion(path, change_, options_.dry_run ? ChangeMode::DryRun : ChangeMode::Write);
  // A real run would find a file named a second time already changed.
  if (options_.dry_run && result == ChangeResult::Changed && ledger_.SeenBefore(path)) {
    result = ChangeResult::AlreadyDone;
  }
  Tell(result, QuotedPath(path));
}

// One line per map entry, each counted in the summary.
void VersionRun::ProcessArchive(const std::filesystem::path& path) {
  // Declared outside the block because the report must outlive the progress line, whose destructor
  // runs at the closing brace.
  zip::ArchiveReport report;
  {
    // Cleared before any line about the archive is printed.
    ProgressLine progress(err_, QuotedPath(path), show_progress_);
    report = zip::ChangeArchiveMaps(path, change_, options_.dry_run ? ChangeMode::DryRun : ChangeMode::Write,
                                    [&](std::uint64_t done, std::uint64_t total) { progress.Update(done, total); });
  }
  // An archive without maps still counts as one unchanged item, so it shows up in the totals.
  if (report.maps.empty()) {
    ++unchanged_;
    return Say("unchanged ", QuotedPath(path), " (no maps inside)");
  }
  // Asked once, before the loop, so that all maps of one archive get the same answer.
  const bool seen = options_.dry_run && ledger_.SeenBefore(path);
  for (const zip::MapEntryResult& map : report.maps) {
    // Only Changed becomes AlreadyDone; a map that the change does not apply to keeps its own
    // reason.
    const bool done = seen && map.result == ChangeResult::Changed;
    // Archive and entry are quoted separately, so on POSIX a space in the archive's name gives 'my
    // maps.pk3':maps/a.bsp.
    Tell(done ? ChangeResult::AlreadyDone : map.result, QuotedPath(path) + ":" + QuotedText(map.name));
  }
}

// Counting happens before Say looks at quiet, so the tally is the same with or without output.
void VersionRun::Tell(ChangeResult result, const std::string& name) {
  const bool upgrade = change_ == VersionChange::Upgrade;
  switch (result) {
    case ChangeResult::Changed:
      ++changed_;
      if (options_.dry_run) return Say(upgrade ? "would upgrade " : "would revert ", name);
      return Say(upgrade ? "upgraded  " : "reverted  ", name);
    case ChangeResult::AlreadyDone:
      ++unchanged_;
      return Say("unchanged ", name, upgrade ? " (already version 47)" : " (already version 46)");
    case ChangeResult::NotApplicable:
      ++unchanged_;
      return Say("unchanged ", name, upgrade ? " (not a version 46 map)" : " (not an upgraded version 46 map)");
  }
}

void VersionRun::Say(std::string_view verb, const std::string& name, std::string_view why) {
  if (!options_.quiet) out_.Line(std::string(verb) + name + std::string(why));
}

void VersionRun::PrintSummary() {
  // Maps are counted, not paths: a single archive with three maps sums to 3 and gets a summary.
  if (options_.quiet || changed_ + unchanged_ + failed_ == 1) return;
  const bool upgrade = change_ == VersionChange::Upgrade;
  const std::string done = options_.dry_run ? (upgrade ? " would be upgraded, " : " would be reverted, ")
                                            : (upgrade ? " upgraded, " : " reverted, ");
  out_.Line(std::to_string(changed_) + done + std::to_string(unchanged_) + " unchanged, " + std::to_string(failed_) +
            " failed");
}

}  // namespace zarnik::cli
