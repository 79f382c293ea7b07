/*
 * Upgrades the one file it is given and sums up the outcome in a ChosenFileReport. The ending of
 * the name alone picks the way: a pack has its maps changed inside the archive, with callbacks
 * that fill the report or throw to stop the work, and any other file goes whole to UpgradeFile,
 * without the stop token.
 */
#include "chosen_file.h"

#include "engine/upgrade/map_archive.h"
#include "engine/upgrade/map_name.h"
#include "engine/upgrade/upgrade_file.h"

namespace zarnik {
namespace {

ChosenFileReport UpgradePack(const std::filesystem::path& path, const std::stop_token& ending) {
  ChosenFileReport told;
  told.pack = true;
  upgrade::ArchiveCallbacks callbacks;
  callbacks.journal_taken_up = [&told](const std::filesystem::path&, bool rolled_back) {
    told.restored = told.restored || rolled_back;
  };
  // The rewrite tells its progress often; an Exit meanwhile stops it
  // there, and the pack stays as it was.
  callbacks.progress = [&ending](std::uint64_t, std::uint64_t) {
    if (ending.stop_requested()) throw UpgradeCutOff{};
  };
  const upgrade::ArchiveReport report = upgrade::ChangeArchiveMaps(
      os::FileLocation(path), upgrade::VersionChange::Upgrade, upgrade::ChangeMode::Write, callbacks);
  for (const upgrade::MapEntryResult& map : report.maps) {
    // A map with a failure text is listed as failed whatever its result says. One changed, one
    // failed and one unchanged map give upgraded = true and one entry in failed_maps.
    if (!map.failure.empty()) {
      told.failed_maps.push_back({map.name, map.failure});
    } else if (map.result == upgrade::ChangeResult::Changed) {
      told.upgraded = true;
    }
  }
  return told;
}

}  // namespace

ChosenFileReport UpgradeChosenFile(const std::filesystem::path& path, const std::stop_token& ending) {
  if (upgrade::EndsInExtension(std::basic_string_view<std::filesystem::path::value_type>(path.native()),
                               upgrade::kMapArchiveExtension))
    return UpgradePack(path, ending);
  ChosenFileReport told;
  told.upgraded = upgrade::UpgradeFile(path) == upgrade::UpgradeOutcome::Upgraded;
  return told;
}

}  // namespace zarnik
