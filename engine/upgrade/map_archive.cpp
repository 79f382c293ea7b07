#include "engine/upgrade/map_archive.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive_rewrite.h"
#include "content_check.h"
#include "engine/bsp/signature.h"
#include "engine/os/file_error.h"
#include "engine/os/patched_in_place.h"
#include "engine/os/platform_file.h"
#include "engine/os/replace_error.h"
#include "engine/os/replacement_file.h"
#include "engine/upgrade/archive_error.h"
#include "engine/upgrade/map_name.h"
#include "engine/zip/archive_reader.h"
#include "engine/zip/entry_content.h"
#include "engine/zip/zip_error.h"
#include "in_place_change.h"
#include "map_change.h"

namespace zarnik::upgrade {
namespace {

namespace fs = std::filesystem;
using os::FileAccess;
using os::OpenFile;

// A map entry: by its name, and not a symbolic link, whose content is the
// name of its target.
bool IsMapEntry(const zip::ArchiveEntry& entry) {
  return EndsInExtension(std::string_view(entry.name), kMapExtension) && !entry.IsSymbolicLink();
}

// Why the map's content cannot be read, or nothing when it can.
std::optional<std::string> Unreadable(const zip::ArchiveEntry& entry, const char* to_what) {
  if ((entry.flags & zip::kFlagEncrypted) != 0) {
    return std::string("the map is encrypted, and encrypted maps cannot be ") + to_what;
  }
  if (entry.method != zip::kMethodStored && entry.method != zip::kMethodDeflated) {
    return "the map is compressed with method " + std::to_string(entry.method) +
           ", and only stored or deflated maps can be " + to_what;
  }
  return std::nullopt;
}

// The map's first bytes; damage among them is the entry's.
std::string HeadOf(OpenFile& file, const zip::ArchiveEntry& entry) {
  try {
    zip::EntryContent content(file, entry.data_offset, entry.values.compressed_size, entry.method, entry.values.size);
    std::string head(bsp::kMapHeadSize, '\0');
    head.resize(content.Read(head));
    return head;
  } catch (const zip::FormatError& error) {
    throw zip::FormatError(error, entry.name);
  }
}

// Each map of `maps` (one for each map entry of `contents`, in order) whose
// header could be read, read whole: one whose content is not of its CRC-32
// and size is told as unreadable.
void TellDamagedContent(OpenFile& file, const zip::ArchiveContents& contents, std::vector<MapEntryHeader>& maps) {
  std::vector<const zip::ArchiveEntry*> readable;
  std::unordered_multimap<std::string_view, MapEntryHeader*> by_name;
  std::size_t next = 0;
  for (const zip::ArchiveEntry& entry : contents.entries) {
    if (!IsMapEntry(entry)) continue;
    MapEntryHeader& map = maps[next++];
    if (!map.unreadable.empty()) continue;
    readable.push_back(&entry);
    by_name.emplace(map.name, &map);
  }
  for (const zip::FormatError& damage : WholeContentCheck(file, std::move(readable)).Finish()) {
    const auto [first, last] = by_name.equal_range(damage.entry());
    for (auto found = first; found != last; ++found) found->second->unreadable = damage.what();
  }
}

// The maps of one archive, as a change sees them.
class ArchiveMaps : public MapChangeSubject {
 public:
  ArchiveMaps(const fs::path& path, VersionChange change, const ArchiveCallbacks& callbacks)
      : path_(path), change_(change), callbacks_(callbacks) {}

  void Locked(OpenFile& file) override {
    const std::optional<os::JournalFound> found = os::RecoverIfInterrupted(path_, file);
    if (found && callbacks_.journal_taken_up) {
      callbacks_.journal_taken_up(found->journal, found->kind == os::JournalFound::Kind::RolledBack);
    }
  }

  bool Examine(OpenFile& file) override {
    // From before the first byte is read: a change by another program after
    // that would be lost to the rewrite.
    when_read_ = file.Stamp();
    contents_ = zip::ReadArchiveContents(file);
    report_.maps.clear();
    changes_.clear();
    for (std::size_t i = 0; i < contents_.entries.size(); ++i) {
      const zip::ArchiveEntry& entry = contents_.entries[i];
      if (!IsMapEntry(entry)) continue;
      MapEntryResult& map = report_.maps.emplace_back(MapEntryResult{entry.name, ChangeResult::NotApplicable, {}});
      if (const auto reason = Unreadable(entry, "rewritten")) {
        map.failure = *reason;
        continue;
      }
      try {
        map.result = ExamineMap(HeadOf(file, entry), entry.values.size, change_);
      } catch (const zip::FormatError& damage) {
        map.failure = damage.what();
        continue;
      }
      // Whatever size an entry claims, reading it costs no more than its
      // compressed data can inflate to, in fixed buffers, and stops at the
      // claimed size: a map is no smaller for bytes past its last lump.
      if (map.result == ChangeResult::Changed) {
        changes_.push_back({i, {bsp::kVersionOffset, static_cast<unsigned char>(VersionByteAfter(change_))}});
      }
    }
    return !changes_.empty();
  }

  void Apply(OpenFile& file, ChangeMode mode) override {
    // Damage that the head's reading finds is the map's, as in a rewrite.
    std::optional<std::vector<os::PatchRegion>> patch;
    while (!changes_.empty()) {
      try {
        patch = InPlaceChanges(file, contents_, changes_, known_splices_);
        break;
      } catch (const zip::FormatError& damage) {
        if (!Leave(damage)) throw;
      }
    }
    if (changes_.empty()) return file.Close();
    if (patch) {
      report_.way = ArchiveWay::PatchedInPlace;
      if (mode == ChangeMode::Write) {
        os::PatchInPlace(path_, file, std::move(*patch));
        if (callbacks_.replaced) callbacks_.replaced(report_);
      }
      return file.Close();
    }
    report_.way = ArchiveWay::Rewritten;
    if (mode == ChangeMode::DryRun) {
      // The rewrite finds a map that fails its CRC-32 only as it reads the
      // map whole; so does the dry run, which is to foretell that failure.
      std::vector<const zip::ArchiveEntry*> changed;
      for (const EntryChange& change : changes_) changed.push_back(&contents_.entries[change.entry]);
      LeaveDamaged(WholeContentCheck(file, std::move(changed)).Finish());
      // Made in a dry run too, and removed again while the lock is held,
      // since the next holder may make one of the same name: that is where
      // a folder that takes no new file or an owner that cannot be kept
      // shows.
      if (!changes_.empty()) {
        const os::ReplacementFile rehearsal(path_, file, callbacks_.leftover_removed);
      }
      return file.Close();
    }
    // A damaged map is found only as the new archive is written; it is then
    // written again without that map's change, which drops at least one
    // change each time.
    bool replaced = false;
    while (!changes_.empty() && !(replaced = Rewrite(file))) {
    }
    if (!replaced) {
      report_.way = ArchiveWay::Untouched;
      file.Close();
    }
  }

  ArchiveReport& report() { return report_; }

 private:
  // Writes the new archive and puts it in place; false, with nothing put in
  // place, when a map to change turned out damaged.
  bool Rewrite(OpenFile& file) {
    os::ReplacementFile replacement(path_, file, callbacks_.leftover_removed);
    try {
      zip::WriteProgress written;
      if (callbacks_.progress) written = [&](std::uint64_t at) { callbacks_.progress(at, contents_.layout.size); };
      const RewrittenArchive after =
          RewriteArchive(file, contents_, changes_, known_splices_, replacement.file(), written);
      if (!after.damaged.empty()) {
        if (!LeaveDamaged(after.damaged)) throw after.damaged.front();
        return false;
      }
      try {
        CheckRewritten(file, replacement.file(), contents_, after, changes_);
      } catch (const zip::CheckError& error) {
        throw ArchiveError(path_, {}, error.what());
      }
      replacement.Replace(file, when_read_);
    } catch (const zip::ZipError& damage) {
      // A stored map is read whole as it is written.
      if (!Leave(damage)) throw;
      return false;
    } catch (const os::FileError& error) {
      // The hidden new file is this run's own business: a disk that fills
      // up while it is written is the archive's failure.
      if (error.path() == replacement.temporary()) throw os::FileError(path_, error.code());
      throw;
    }
    // While the replacement lasts, a signal waits for this to be told.
    if (callbacks_.replaced) callbacks_.replaced(report_);
    return true;
  }

  // Leaves each of the maps to change that `damage` names as it is, telling
  // why; false when it names none of them.
  bool LeaveDamaged(const std::vector<zip::FormatError>& damage) {
    bool any = false;
    for (const zip::FormatError& error : damage) any = Leave(error) || any;
    return any;
  }

  // Leaves the map to change that `error` names as it is, telling why;
  // false when it names none of them.
  bool Leave(const zip::ZipError& error) {
    const auto change = std::find_if(changes_.begin(), changes_.end(), [&](const EntryChange& c) {
      return contents_.entries[c.entry].name == error.entry();
    });
    if (change == changes_.end()) return false;
    for (MapEntryResult& map : report_.maps) {
      if (map.name == error.entry()) map.failure = error.what();
    }
    changes_.erase(change);
    return true;
  }

  const fs::path& path_;
  const VersionChange change_;
  const ArchiveCallbacks& callbacks_;
  os::FileStamp when_read_;
  zip::ArchiveContents contents_{};
  std::vector<EntryChange> changes_;
  KnownSplices known_splices_;
  ArchiveReport report_;
};
// Runs `step`, reporting an archive that cannot be read or rewritten, or
// a file whose replacement could not keep what it is, as the archive's error.
template <typename Step>
auto AsArchiveError(const fs::path& path, Step step) {
  try {
    return step();
  } catch (const zip::ZipError& error) {
    throw ArchiveError(path, error.entry(), error.what());
  } catch (const os::ReplaceError& error) {
    throw ArchiveError(error.path(), {}, error.reason());
  }
}

}  // namespace

ArchiveReport ChangeArchiveMaps(const os::FileLocation& archive, VersionChange change, ChangeMode mode,
                                const ArchiveCallbacks& callbacks) {
  return AsArchiveError(archive.path, [&] {
    ArchiveMaps maps(archive.path, change, callbacks);
    ChangeLockedFile(archive, mode, WhenRefused::Look, maps);
    return std::move(maps.report());
  });
}

ArchiveHeaders ReadArchiveMapHeaders(const os::FileLocation& archive, MapReading reading) {
  return AsArchiveError(archive.path, [&] {
    OpenFile file(archive, FileAccess::ReadOnly);
    const zip::ArchiveContents contents = zip::ReadArchiveContents(file);
    ArchiveHeaders headers{{}, contents.layout.front, contents.layout.behind, os::JournalBeside(archive.path, file)};
    for (const zip::ArchiveEntry& entry : contents.entries) {
      if (!IsMapEntry(entry)) continue;
      std::optional<std::string> unreadable = Unreadable(entry, "read");
      if (!unreadable) {
        // A map damaged in its first bytes has a line of its own, as one
        // that cannot be read at all; the archive's other maps are still told.
        try {
          headers.maps.push_back({entry.name, bsp::ParseMapHeader(HeadOf(file, entry), entry.values.size), {}});
          continue;
        } catch (const zip::FormatError& error) {
          unreadable = error.what();
        }
      }
      headers.maps.push_back({entry.name, {}, std::move(*unreadable)});
    }
    if (reading == MapReading::Whole) TellDamagedContent(file, contents, headers.maps);
    file.Close();
    return headers;
  });
}

}  // namespace zarnik::upgrade
