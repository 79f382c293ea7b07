#include "engine/upgrade_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "engine/file_error.h"
#include "engine/map_change.h"
#include "engine/map_header.h"
#include "engine/platform_file.h"
#include "engine/signature.h"

namespace zarnik {
namespace {

using platform::FileAccess;
using platform::OpenFile;

// How often a file renamed into the path's place is opened afresh before
// the one found is taken as it is.
constexpr int kReopenAttempts = 16;

// A map file: its own first bytes decide, and one of them is rewritten in
// place.
class MapFile : public MapChangeSubject {
 public:
  explicit MapFile(VersionChange change) : change_(change) {}

  bool Examine(OpenFile& file) override {
    std::array<char, kMapHeadSize> head{};
    const std::size_t wanted = change_ == VersionChange::Upgrade ? kSignatureSize : kMapHeadSize;
    const std::size_t length = file.ReadAt(std::span<char>(head.data(), wanted), 0);
    // Only a revert reads the lump directory, and so needs the file's size.
    const std::uint64_t size = change_ == VersionChange::Revert ? file.Size() : 0;
    result_ = ExamineMap(std::span<const char>(head.data(), length), size, change_);
    return result_ == ChangeResult::Changed;
  }

  void Apply(OpenFile& file, ChangeMode mode) override {
    if (mode == ChangeMode::Write) {
      const char byte = VersionByteAfter(change_);
      file.WriteAt(std::span<const char>(&byte, 1), kVersionOffset);
      file.Flush();
    }
    file.Close();
  }

  ChangeResult result() const { return result_; }

 private:
  const VersionChange change_;
  ChangeResult result_ = ChangeResult::NotApplicable;
};

ChangeResult Change(const platform::FileLocation& location, VersionChange change, ChangeMode mode,
                    WhenRefused refused) {
  MapFile map(change);
  ChangeLockedFile(location, mode, refused, map);
  return map.result();
}

}  // namespace

void ChangeLockedFile(const platform::FileLocation& location, ChangeMode mode, WhenRefused refused,
                      MapChangeSubject& subject) {
  std::optional<OpenFile> file;
  for (int attempt = 0; !file; ++attempt) {
    try {
      file.emplace(location, FileAccess::ReadWrite);
    } catch (const FileError& refusal) {
      if (refused == WhenRefused::Fail || !platform::IsWriteRefusal(refusal.code())) throw;
      OpenFile look(location, FileAccess::ReadOnly);
      const bool changes = subject.Examine(look);
      look.Close();
      if (changes) throw;
      return;
    }
    file->LockExclusive();
    if (!file->IsAt(location.path) && attempt < kReopenAttempts) file.reset();
  }
  if (subject.Examine(*file)) {
    subject.Apply(*file, mode);
  } else {
    file->Close();
  }
}

char VersionByteAfter(VersionChange change) {
  return (change == VersionChange::Upgrade ? NewSignature : OldSignature)[kVersionOffset];
}

ChangeResult ExamineMap(std::span<const char> head, std::uint64_t size, VersionChange change) {
  const MapSignature signature = ClassifySignature({head.data(), std::min(head.size(), kSignatureSize)});
  const MapSignature done = change == VersionChange::Upgrade ? MapSignature::Version47 : MapSignature::Version46;
  if (signature == done) return ChangeResult::AlreadyDone;
  if (change == VersionChange::Upgrade) {
    return signature == MapSignature::Version46 ? ChangeResult::Changed : ChangeResult::NotApplicable;
  }
  return IsUpgradedVersion46(ParseMapHeader(head, size)) ? ChangeResult::Changed : ChangeResult::NotApplicable;
}

UpgradeOutcome UpgradeFile(const std::filesystem::path& path) {
  const ChangeResult result = Change(path, VersionChange::Upgrade, ChangeMode::Write, WhenRefused::Fail);
  return result == ChangeResult::Changed ? UpgradeOutcome::Upgraded : UpgradeOutcome::Unchanged;
}

ChangeResult ChangeMapVersion(const platform::FileLocation& map, VersionChange change, ChangeMode mode) {
  return Change(map, change, mode, WhenRefused::Look);
}

}  // namespace zarnik
