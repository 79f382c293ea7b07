// Feeds arbitrary bytes, as an archive file, to the whole map rewrite: it
// must refuse them with an ArchiveError or rewrite them into an archive that
// reads back with the same maps and none left to upgrade but those it named
// as maps it cannot change.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/upgrade/archive_error.h"
#include "engine/upgrade/map_archive.h"

namespace {

namespace fs = std::filesystem;
using namespace zarnik;

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "zarnik-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] { fs::remove_all(Folder()); });
    return fs::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path archive = Folder() / "input.pk3";
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    const upgrade::ArchiveReport dry =
        upgrade::ChangeArchiveMaps(archive, upgrade::VersionChange::Upgrade, upgrade::ChangeMode::DryRun);
    upgrade::ReadArchiveMapHeaders(archive);
    const upgrade::ArchiveReport written =
        upgrade::ChangeArchiveMaps(archive, upgrade::VersionChange::Upgrade, upgrade::ChangeMode::Write);
    Require(written.maps.size() == dry.maps.size());
    const upgrade::ArchiveReport after =
        upgrade::ChangeArchiveMaps(archive, upgrade::VersionChange::Upgrade, upgrade::ChangeMode::DryRun);
    Require(after.maps.size() == dry.maps.size());
    for (std::size_t i = 0; i < after.maps.size(); ++i) {
      Require(after.maps[i].name == dry.maps[i].name && written.maps[i].result == dry.maps[i].result);
      // The dry run foretells which maps cannot be changed; those are left
      // as they were, and every other one is changed.
      Require(written.maps[i].failure.empty() == dry.maps[i].failure.empty());
      Require(after.maps[i].result != upgrade::ChangeResult::Changed || !written.maps[i].failure.empty());
    }
  } catch (const upgrade::ArchiveError&) {
  }
  // Nothing but the input may be left in the folder.
  Require(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()) == 1);
  return 0;
}
