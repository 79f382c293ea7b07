#include "chosen_file.h"

#include "engine/map_name.h"
#include "engine/upgrade_file.h"
#include "engine/zip/map_archive.h"

namespace zarnik {
namespace {

ChosenFileReport UpgradePack(const std::filesystem::path& path, const std::stop_token& ending) {
  zip::ArchiveCallbacks callbacks;
  // The rewrite tells its progress often; an Exit meanwhile stops it
  // there, and the pack stays as it was.
  callbacks.progress = [&ending](std::uint64_t, std::uint64_t) {
    if (ending.stop_requested()) throw UpgradeCutOff{};
  };
  const zip::ArchiveReport report =
      zip::ChangeArchiveMaps(platform::FileLocation(path), VersionChange::Upgrade, ChangeMode::Write, callbacks);
  ChosenFileReport told;
  told.pack = true;
  for (const zip::MapEntryResult& map : report.maps) {
    if (!map.failure.empty()) {
      told.failed_maps.push_back({map.name, map.failure});
    } else if (map.result == ChangeResult::Changed) {
      told.upgraded = true;
    }
  }
  return told;
}

}  // namespace

ChosenFileReport UpgradeChosenFile(const std::filesystem::path& path, const std::stop_token& ending) {
  if (EndsInExtension(std::basic_string_view<std::filesystem::path::value_type>(path.native()), kMapArchiveExtension))
    return UpgradePack(path, ending);
  ChosenFileReport told;
  told.upgraded = UpgradeFile(path) == UpgradeOutcome::Upgraded;
  return told;
}

}  // namespace zarnik
