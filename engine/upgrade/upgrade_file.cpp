/*
 * Decides whether a map's version byte must change and rewrites it in place. ChangeLockedFile
 * opens and locks the file, then lets a MapChangeSubject examine it, and calls Apply only when
 * Examine returned true. MapFile is the subject for a single map file and keeps its verdict for
 * Change to return. ExamineMap decides from bytes alone and opens no file.
 */
#include "engine/upgrade/upgrade_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "engine/bsp/map_header.h"
#include "engine/bsp/signature.h"
#include "engine/os/file_error.h"
#include "engine/os/platform_file.h"
#include "map_change.h"

namespace zarnik::upgrade {
namespace {

using os::FileAccess;
using os::OpenFile;

// How often a file renamed into the path's place is opened afresh before
// the one found is taken as it is.
constexpr int kReopenAttempts = 16;

// A map file: its own first bytes decide, and one of them is rewritten in
// place.
class MapFile : public MapChangeSubject {
 public:
  explicit MapFile(VersionChange change) : change_(change) {}

  bool Examine(OpenFile& file) override {
    std::array<char, bsp::kMapHeadSize> head{};
    // Fewer bytes than wanted are no error here: only those read are passed on, so a short file is
    // judged by what it has.
    const std::size_t wanted = change_ == VersionChange::Upgrade ? bsp::kSignatureSize : bsp::kMapHeadSize;
    const std::size_t length = file.ReadAt(std::span<char>(head.data(), wanted), 0);
    // Only a revert reads the lump directory, and so needs the file's size.
    const std::uint64_t size = change_ == VersionChange::Revert ? file.Size() : 0;
    result_ = ExamineMap(std::span<const char>(head.data(), length), size, change_);
    return result_ == ChangeResult::Changed;
  }

  void Apply(OpenFile& file, ChangeMode mode) override {
    if (mode == ChangeMode::Write) {
      const char byte = VersionByteAfter(change_);
      file.WriteAt(std::span<const char>(&byte, 1), bsp::kVersionOffset);
      // Flushed before the close, so that a write which cannot reach storage fails the change.
      file.Flush();
    }
    file.Close();
  }

  ChangeResult result() const { return result_; }

 private:
  const VersionChange change_;
  // Set by Examine and left alone by Apply, so a dry run reports Changed as a real write does.
  ChangeResult result_ = ChangeResult::NotApplicable;
};

ChangeResult Change(const os::FileLocation& location, VersionChange change, ChangeMode mode, WhenRefused refused) {
  MapFile map(change);
  ChangeLockedFile(location, mode, refused, map);
  return map.result();
}

}  // namespace

void ChangeLockedFile(const os::FileLocation& location, ChangeMode mode, WhenRefused refused,
                      MapChangeSubject& subject) {
  std::optional<OpenFile> file;
  // With kReopenAttempts at 16, attempts 0 to 15 may drop the file and go round again; the
  // seventeenth open is kept whatever IsAt says.
  for (int attempt = 0; !file; ++attempt) {
    try {
      file.emplace(location, FileAccess::ReadWrite);
    } catch (const os::FileError& refusal) {
      if (refused == WhenRefused::Fail || !os::IsWriteRefusal(refusal.code())) throw;
      OpenFile look(location, FileAccess::ReadOnly);
      const bool changes = subject.Examine(look);
      look.Close();
      // Rethrows the refusal of the open for writing; an error from the look itself leaves in its
      // place.
      if (changes) throw;
      return;
    }
    file->LockExclusive();
    // Asked only once the lock is held, since the path may come to name another file during the
    // wait.
    if (!file->IsAt(location.path) && attempt < kReopenAttempts) file.reset();
  }
  if (subject.Examine(*file)) {
    subject.Apply(*file, mode);
  } else {
    file->Close();
  }
}

// Taken from the signature the change leads to: '/' (47) for an upgrade, '.' (46) for a revert.
char VersionByteAfter(VersionChange change) {
  return (change == VersionChange::Upgrade ? bsp::NewSignature : bsp::OldSignature)[bsp::kVersionOffset];
}

ChangeResult ExamineMap(std::span<const char> head, std::uint64_t size, VersionChange change) {
  const bsp::MapSignature signature = bsp::ClassifySignature({head.data(), std::min(head.size(), bsp::kSignatureSize)});
  const bsp::MapSignature done =
      change == VersionChange::Upgrade ? bsp::MapSignature::Version47 : bsp::MapSignature::Version46;
  // Comes before the header is parsed, so a revert of a version-46 file needs nothing past the
  // signature.
  if (signature == done) return ChangeResult::AlreadyDone;
  if (change == VersionChange::Upgrade) {
    return signature == bsp::MapSignature::Version46 ? ChangeResult::Changed : ChangeResult::NotApplicable;
  }
  return bsp::IsUpgradedVersion46(bsp::ParseMapHeader(head, size)) ? ChangeResult::Changed
                                                                   : ChangeResult::NotApplicable;
}

// No read-only look is made here, so a file that refuses writing throws even when it needs no
// change.
UpgradeOutcome UpgradeFile(const std::filesystem::path& path) {
  const ChangeResult result = Change(path, VersionChange::Upgrade, ChangeMode::Write, WhenRefused::Fail);
  return result == ChangeResult::Changed ? UpgradeOutcome::Upgraded : UpgradeOutcome::Unchanged;
}

ChangeResult ChangeMapVersion(const os::FileLocation& map, VersionChange change, ChangeMode mode) {
  return Change(map, change, mode, WhenRefused::Look);
}

bsp::MapHeader ReadMapHeader(const os::FileLocation& map) {
  os::OpenFile file(map, os::FileAccess::ReadOnly);
  std::array<char, bsp::kMapHeadSize> head{};
  const std::uint64_t size = file.Size();
  const std::size_t length = file.ReadAt(head, 0);
  file.Close();
  // Parsed after the close, from the buffer and the size alone.
  return bsp::ParseMapHeader(std::span<const char>(head.data(), length), size);
}

}  // namespace zarnik::upgrade
