/*
 * Changes the map version of loose files and of maps inside archives, and turns each result into
 * an output line and a count. Process hands a target to the file or archive path; results from
 * both meet in Tell, which counts them and picks the words, and Say writes them as text or JSON.
 * Failures go through Fail instead. The three counters are shared by these steps and read by
 * PrintSummary, which therefore belongs after the last Process.
 */
#include "version_run.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "engine/upgrade/map_archive.h"
#include "failure_line.h"
#include "json_lines.h"
#include "progress_line.h"
#include "quoted_path.h"
#include "terminal.h"

namespace zarnik::cli {

// The options and both streams are kept by reference, so they must outlive the run.
VersionRun::VersionRun(const Options& options, CheckedOutput& out, std::ostream& err)
    : options_(options),
      change_(options.mode == Mode::Revert ? upgrade::VersionChange::Revert : upgrade::VersionChange::Upgrade),
      out_(out),
      err_(err),
      show_progress_(!options.quiet && StandardErrorIsTerminal()) {
  if (show_progress_) cleared_on_signal_.emplace();
}

void VersionRun::Process(const MapTarget& target) {
  // A skipped link gets a line but enters none of the counters, so it does not make AnyFailed
  // true.
  if (target.skipped_link) return Say("skipped", {target.path}, kSkippedLink);
  const std::optional<TargetFailure> failure =
      TryTarget(target, [this](const os::FileLocation& location, bool archive) {
        archive ? ProcessArchive(location) : ProcessFile(location);
      });
  if (failure) Fail(*failure);
}

void VersionRun::ProcessFile(const os::FileLocation& location) {
  upgrade::ChangeResult result = upgrade::ChangeMapVersion(
      location, change_, options_.dry_run ? upgrade::ChangeMode::DryRun : upgrade::ChangeMode::Write);
  // A real run would find a file named a second time already changed.
  if (options_.dry_run && result == upgrade::ChangeResult::Changed && ledger_.SeenBefore(location.path)) {
    result = upgrade::ChangeResult::AlreadyDone;
  }
  Tell(result, {location.path});
}

// One line per map entry, each counted in the summary.
void VersionRun::ProcessArchive(const os::FileLocation& location) {
  const std::filesystem::path& path = location.path;
  // Held in an optional because destroying a ProgressLine is what clears it; reset() frees the
  // terminal line before other text is printed.
  std::optional<ProgressLine> progress(std::in_place, err_, QuotedPath(path), show_progress_);
  upgrade::ArchiveCallbacks callbacks;
  // Needs `progress` to hold a line, so it counts on no progress call following `replaced`, which
  // empties it.
  callbacks.progress = [&](std::uint64_t done, std::uint64_t total) { progress->Update(done, total); };
  callbacks.leftover_removed = [&](const std::filesystem::path& leftover) {
    progress.reset();
    Say("removed", {leftover}, " (left behind by an earlier run that was cut off)");
    // The new line starts its own clock, so its half-second wait and its rate begin again from
    // here.
    progress.emplace(err_, QuotedPath(path), show_progress_);
  };
  // Told as soon as the new archive is in place, while a Ctrl+C waits for it.
  bool told = false;
  callbacks.replaced = [&](const upgrade::ArchiveReport& report) {
    progress.reset();
    TellArchive(path, report);
    out_.Flush();
    told = true;
  };
  const upgrade::ArchiveReport report = upgrade::ChangeArchiveMaps(
      location, change_, options_.dry_run ? upgrade::ChangeMode::DryRun : upgrade::ChangeMode::Write, callbacks);
  // Cleared before any line about the archive is printed.
  progress.reset();
  // Reached without `told` when `replaced` did not run; telling the report twice would count its
  // maps twice.
  if (!told) TellArchive(path, report);
}

void VersionRun::TellArchive(const std::filesystem::path& path, const upgrade::ArchiveReport& report) {
  if (report.maps.empty()) {
    ++unchanged_;
    return Say("unchanged", {path}, " (no maps inside)");
  }
  // Asked once per archive, before the loop: asked per map, the second map of an archive would
  // already count as seen on its first visit.
  const bool seen = options_.dry_run && ledger_.SeenBefore(path);
  for (const upgrade::MapEntryResult& map : report.maps) {
    if (!map.failure.empty()) {
      // Left as it is, while the archive's other maps were changed.
      Fail({path, map.name, map.failure, FailureLine(upgrade::ArchiveError(path, map.name, map.failure))});
      continue;
    }
    // Only a would-be change turns into "already done"; a map that does not apply keeps that
    // result.
    const bool done = seen && map.result == upgrade::ChangeResult::Changed;
    Tell(done ? upgrade::ChangeResult::AlreadyDone : map.result, {path, &map.name});
  }
}

void VersionRun::Tell(upgrade::ChangeResult result, const Named& named) {
  const bool upgrade = change_ == upgrade::VersionChange::Upgrade;
  const int from = upgrade ? 46 : 47;
  const int to = upgrade ? 47 : 46;
  switch (result) {
    case upgrade::ChangeResult::Changed:
      ++changed_;
      if (options_.dry_run) return Say(upgrade ? "would upgrade" : "would revert", named, {}, from, to);
      return Say(upgrade ? "upgraded" : "reverted", named, {}, from, to);
    case upgrade::ChangeResult::AlreadyDone:
      ++unchanged_;
      // Nothing changes, so before and after are the same version: 47 and 47 for an upgrade, 46
      // and 46 for a revert.
      return Say("unchanged", named, upgrade ? " (already version 47)" : " (already version 46)", to, to);
    case upgrade::ChangeResult::NotApplicable:
      ++unchanged_;
      return Say("unchanged", named, upgrade ? " (not a version 46 map)" : " (not an upgraded version 46 map)");
  }
}

void VersionRun::Say(std::string_view outcome, const Named& named, std::string_view why, std::optional<int> before,
                     std::optional<int> after) {
  // Callers have counted by now, so quiet drops the line but not the tally. Fail does not come
  // through here and still reports.
  if (options_.quiet) return;
  if (options_.json) {
    // The reason without the parentheses it stands in on a line of text.
    std::string reason(why);
    // Drops two characters in front and one behind: " (no maps inside)" has 17, and the 14 from
    // index 2 are "no maps inside". An empty reason stays empty.
    if (reason.starts_with(" (") && reason.ends_with(')')) reason = reason.substr(2, reason.size() - 3);
    return out_.Line(JsonLine({named.path, named.entry ? std::optional(*named.entry) : std::nullopt,
                               std::string(outcome), before, after, reason}));
  }
  // The verbs line up in a column ten wide, the names behind them.
  std::string verb(outcome);
  // "upgraded" is padded from 8 to 10; "would upgrade", 13 long, overruns the column and still
  // gets one space.
  verb.resize(std::max<std::size_t>(verb.size() + 1, 10), ' ');
  // Appended piece by piece: MinGW's g++ warns falsely of a text put in
  // front of another (-Wrestrict).
  std::string line = verb + QuotedPath(named.path);
  // Archive and entry are quoted separately, so the colon stands outside any quotes.
  if (named.entry) line.append(":").append(QuotedText(*named.entry));
  out_.Line(line.append(why));
}

void VersionRun::Fail(const TargetFailure& failure) {
  ++failed_;
  if (!options_.json) {
    err_ << failure.line << '\n';
    return;
  }
  // With JSON, failures join the other results on the output stream; an empty entry means that the
  // target as a whole failed.
  out_.Line(JsonLine({failure.path, failure.entry.empty() ? std::nullopt : std::optional(failure.entry), "failed",
                      std::nullopt, std::nullopt, failure.reason}));
}

void VersionRun::PrintSummary() {
  // Comes before the test for quiet and for a single file, so JSON output ends with a summary in
  // those cases too.
  if (options_.json) {
    const bool upgrade = change_ == upgrade::VersionChange::Upgrade;
    return out_.Line(
        JsonSummaryLine({upgrade ? "upgrade" : "revert", options_.dry_run, changed_, unchanged_, failed_}));
  }
  // The sum counts maps, not archives: one archive holding three maps makes 3 and gets a summary.
  if (options_.quiet || changed_ + unchanged_ + failed_ == 1) return;
  // Only a walk of folders can come to no file at all.
  if (changed_ + unchanged_ + failed_ == 0) {
    return out_.Line("no maps found: no file below the folders named ends in .bsp or .pk3");
  }
  const bool upgrade = change_ == upgrade::VersionChange::Upgrade;
  const std::string done = options_.dry_run ? (upgrade ? " would be upgraded, " : " would be reverted, ")
                                            : (upgrade ? " upgraded, " : " reverted, ");
  // With 3 changed, 1 unchanged and none failed, an upgrade reads "3 upgraded, 1 unchanged, 0
  // failed", and its dry run "3 would be upgraded, 1 unchanged, 0 failed".
  out_.Line(std::to_string(changed_) + done + std::to_string(unchanged_) + " unchanged, " + std::to_string(failed_) +
            " failed");
}

}  // namespace zarnik::cli
