#include "engine/zip/map_archive.h"

#include <optional>
#include <vector>

#include "archive_reader.h"
#include "archive_writer.h"
#include "content_check.h"
#include "engine/file_error.h"
#include "engine/map_change.h"
#include "engine/map_name.h"
#include "engine/platform_file.h"
#include "engine/signature.h"
#include "engine/zip/archive_error.h"
#include "entry_content.h"
#include "format_error.h"
#include "little_endian.h"
#include "replacement_file.h"

namespace zarnik::zip {
namespace {

namespace fs = std::filesystem;
using platform::FileAccess;
using platform::OpenFile;

// A map's lumps lie at 32-bit offsets with 32-bit lengths.
constexpr std::uint64_t kLargestMap = 0xFFFFFFFF;
constexpr std::size_t kLumpDirectoryOffset = 8;
constexpr std::size_t kLumpEntrySize = 8;

// A map entry: by its name, and not a symbolic link, whose content is the
// name of its target.
bool IsMapEntry(const ArchiveEntry& entry) {
  return EndsInExtension(std::string_view(entry.name), kMapExtension) && !entry.IsSymbolicLink();
}

// Why the map's content cannot be read, or nothing when it can.
std::optional<std::string> Unreadable(const ArchiveEntry& entry, const char* to_what) {
  if ((entry.flags & kFlagEncrypted) != 0) {
    return std::string("the map is encrypted, and encrypted maps cannot be ") + to_what;
  }
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
    return "the map is compressed with method " + std::to_string(entry.method) +
           ", and only stored or deflated maps can be " + to_what;
  }
  return std::nullopt;
}

// The map's first bytes; damage among them is the entry's.
std::string HeadOf(OpenFile& file, const ArchiveEntry& entry) {
  try {
    EntryContent content(file, entry.data_offset, entry.values.compressed_size, entry.method, entry.values.size);
    std::string head(kMapHeadSize, '\0');
    head.resize(content.Read(head));
    return head;
  } catch (const FormatError& error) {
    throw FormatError(error.reason(), entry.name);
  }
}

// Where the map ends by its own lump directory, or the most a map can be
// when the directory is not all there.
std::uint64_t MapEnd(std::string_view head, std::uint64_t claimed_size) {
  const MapHeader header = ParseMapHeader(head, claimed_size);
  if (header.lump_count == 0) return kLargestMap;
  std::uint64_t end = kLumpDirectoryOffset + std::uint64_t{static_cast<unsigned>(header.lump_count)} * kLumpEntrySize;
  for (int lump = 0; lump < header.lump_count; ++lump) {
    const std::size_t at = kLumpDirectoryOffset + static_cast<std::size_t>(lump) * kLumpEntrySize;
    end = std::max<std::uint64_t>(
        end, std::uint64_t{LoadLittle<std::uint32_t>(head, at)} + LoadLittle<std::uint32_t>(head, at + 4));
  }
  return std::min(end, kLargestMap);
}

// The maps of one archive, as a change sees them.
class ArchiveMaps : public MapChangeSubject {
 public:
  ArchiveMaps(const fs::path& path, VersionChange change, const ArchiveProgress& progress)
      : path_(path), change_(change), progress_(progress) {}

  bool Examine(OpenFile& file) override {
    contents_ = ReadArchiveContents(file);
    report_.maps.clear();
    changes_.clear();
    for (std::size_t i = 0; i < contents_.entries.size(); ++i) {
      const ArchiveEntry& entry = contents_.entries[i];
      if (!IsMapEntry(entry)) continue;
      if (const auto reason = Unreadable(entry, "rewritten")) throw ArchiveError(path_, entry.name, *reason);
      const std::string head = HeadOf(file, entry);
      const ChangeResult result = ExamineMap(head, entry.values.size, change_);
      report_.maps.push_back({entry.name, result});
      if (result != ChangeResult::Changed) continue;
      // Before anything is inflated: a map entry that inflates to far more
      // than a map can be would cost as much as it claims.
      if (entry.values.size > MapEnd(head, entry.values.size)) {
        throw ArchiveError(path_, entry.name,
                           "the map entry claims " + std::to_string(entry.values.size) +
                               " bytes, more than its lump directory says the map holds");
      }
      changes_.push_back({i, {kVersionOffset, static_cast<unsigned char>(VersionByteAfter(change_))}});
    }
    return !changes_.empty();
  }

  void Apply(OpenFile& file, ChangeMode mode) override {
    if (mode == ChangeMode::DryRun) {
      // The rewrite finds a map that fails its CRC-32 only as it reads the
      // map whole; so does the dry run, which is to foretell that failure.
      std::vector<const ArchiveEntry*> changed;
      for (const EntryChange& change : changes_) changed.push_back(&contents_.entries[change.entry]);
      WholeContentCheck(file, std::move(changed)).Finish();
      // Made in a dry run too, and removed again while the lock is held,
      // since the next holder may make one of the same name: that is where
      // a folder that takes no new file or an owner that cannot be kept
      // shows.
      { const ReplacementFile rehearsal(path_, file); }
      return file.Close();
    }
    ReplacementFile replacement(path_, file);
    try {
      WriteProgress written;
      if (progress_) written = [&](std::uint64_t at) { progress_(at, contents_.layout.size); };
      const WrittenArchive after = WriteArchive(file, contents_, changes_, replacement.file(), written);
      try {
        CheckWritten(file, replacement.file(), contents_, after, changes_);
      } catch (const FormatError& error) {
        throw ArchiveError(path_, {}, std::string("the rewritten archive did not read back right: ") + error.what());
      }
      replacement.Replace(file);
    } catch (const FileError& error) {
      // The hidden new file is this run's own business: a disk that fills
      // up while it is written is the archive's failure.
      if (error.path() == replacement.temporary()) throw FileError(path_, error.code());
      throw;
    }
    report_.rewritten = true;
  }

  ArchiveReport& report() { return report_; }

 private:
  const fs::path& path_;
  const VersionChange change_;
  const ArchiveProgress& progress_;
  ArchiveContents contents_{};
  std::vector<EntryChange> changes_;
  ArchiveReport report_;
};

// Runs `step`, reporting a malformed archive as the archive's error.
template <typename Step>
auto AsArchiveError(const fs::path& path, Step step) {
  try {
    return step();
  } catch (const FormatError& error) {
    throw ArchiveError(path, error.entry(), error.what());
  }
}

}  // namespace

ArchiveReport ChangeArchiveMaps(const fs::path& path, VersionChange change, ChangeMode mode,
                                const ArchiveProgress& progress) {
  return AsArchiveError(path, [&] {
    ArchiveMaps maps(path, change, progress);
    ChangeLockedFile(path, mode, WhenRefused::Look, maps);
    return std::move(maps.report());
  });
}

std::vector<MapEntryHeader> ReadArchiveMapHeaders(const fs::path& path) {
  return AsArchiveError(path, [&] {
    OpenFile file(path, FileAccess::ReadOnly);
    std::vector<MapEntryHeader> headers;
    for (const ArchiveEntry& entry : ReadArchiveContents(file).entries) {
      if (!IsMapEntry(entry)) continue;
      std::optional<std::string> unreadable = Unreadable(entry, "read");
      if (!unreadable) {
        // A map damaged in its first bytes has a line of its own, as one
        // that cannot be read at all; the archive's other maps are still told.
        try {
          headers.push_back({entry.name, ParseMapHeader(HeadOf(file, entry), entry.values.size), {}});
          continue;
        } catch (const FormatError& error) {
          unreadable = error.what();
        }
      }
      headers.push_back({entry.name, {}, std::move(*unreadable)});
    }
    file.Close();
    return headers;
  });
}

}  // namespace zarnik::zip
