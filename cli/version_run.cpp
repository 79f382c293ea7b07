#include "version_run.h"

#include <optional>
#include <ostream>
#include <string>

#include "engine/zip/map_archive.h"
#include "failure_line.h"
#include "progress_line.h"
#include "quoted_path.h"
#include "terminal.h"

namespace zarnik::cli {

VersionRun::VersionRun(const Options& options, CheckedOutput& out, std::ostream& err)
    : options_(options),
      change_(options.mode == Mode::Revert ? VersionChange::Revert : VersionChange::Upgrade),
      out_(out),
      err_(err),
      show_progress_(!options.quiet && StandardErrorIsTerminal()) {
  if (show_progress_) cleared_on_signal_.emplace();
}

void VersionRun::Process(const MapTarget& target) {
  if (target.skipped_link) return Say("skipped   ", QuotedPath(target.path), kSkippedLink);
  const bool done = ProcessTarget(target, err_, [this](const platform::FileLocation& location, bool archive) {
    archive ? ProcessArchive(location) : ProcessFile(location);
  });
  if (!done) ++failed_;
}

void VersionRun::ProcessFile(const platform::FileLocation& location) {
  ChangeResult result = ChangeMapVersion(location, change_, options_.dry_run ? ChangeMode::DryRun : ChangeMode::Write);
  // A real run would find a file named a second time already changed.
  if (options_.dry_run && result == ChangeResult::Changed && ledger_.SeenBefore(location.path)) {
    result = ChangeResult::AlreadyDone;
  }
  Tell(result, QuotedPath(location.path));
}

// One line per map entry, each counted in the summary.
void VersionRun::ProcessArchive(const platform::FileLocation& location) {
  const std::filesystem::path& path = location.path;
  std::optional<ProgressLine> progress(std::in_place, err_, QuotedPath(path), show_progress_);
  zip::ArchiveCallbacks callbacks;
  callbacks.progress = [&](std::uint64_t done, std::uint64_t total) { progress->Update(done, total); };
  callbacks.leftover_removed = [&](const std::filesystem::path& leftover) {
    progress.reset();
    Say("removed   ", QuotedPath(leftover), " (left behind by an earlier run that was cut off)");
    progress.emplace(err_, QuotedPath(path), show_progress_);
  };
  // Told as soon as the new archive is in place, while a Ctrl+C waits for it.
  bool told = false;
  callbacks.replaced = [&](const zip::ArchiveReport& report) {
    progress.reset();
    TellArchive(path, report);
    out_.Flush();
    told = true;
  };
  const zip::ArchiveReport report =
      zip::ChangeArchiveMaps(location, change_, options_.dry_run ? ChangeMode::DryRun : ChangeMode::Write, callbacks);
  // Cleared before any line about the archive is printed.
  progress.reset();
  if (!told) TellArchive(path, report);
}

void VersionRun::TellArchive(const std::filesystem::path& path, const zip::ArchiveReport& report) {
  if (report.maps.empty()) {
    ++unchanged_;
    return Say("unchanged ", QuotedPath(path), " (no maps inside)");
  }
  const bool seen = options_.dry_run && ledger_.SeenBefore(path);
  for (const zip::MapEntryResult& map : report.maps) {
    if (!map.failure.empty()) {
      // Left as it is, while the archive's other maps were changed.
      ++failed_;
      err_ << FailureLine(zip::ArchiveError(path, map.name, map.failure)) << '\n';
      continue;
    }
    const bool done = seen && map.result == ChangeResult::Changed;
    Tell(done ? ChangeResult::AlreadyDone : map.result, QuotedPath(path) + ":" + QuotedText(map.name));
  }
}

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
  if (options_.quiet || changed_ + unchanged_ + failed_ == 1) return;
  // Only a walk of folders can come to no file at all.
  if (changed_ + unchanged_ + failed_ == 0) {
    return out_.Line("no maps found: no file below the folders named ends in .bsp or .pk3");
  }
  const bool upgrade = change_ == VersionChange::Upgrade;
  const std::string done = options_.dry_run ? (upgrade ? " would be upgraded, " : " would be reverted, ")
                                            : (upgrade ? " upgraded, " : " reverted, ");
  out_.Line(std::to_string(changed_) + done + std::to_string(unchanged_) + " unchanged, " + std::to_string(failed_) +
            " failed");
}

}  // namespace zarnik::cli
