/*
 * Rewrites a map's version byte in place, with the open, lock, read, write and close all in
 * Change. Examine reads the head and ExamineMap judges it, and the byte is written only for a
 * Changed result in Write mode. UpgradeFile and ChangeMapVersion both go through Change and differ
 * in whether a refused open leads to a read-only look.
 */
#include "engine/upgrade_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "engine/file_error.h"
#include "engine/map_header.h"
#include "engine/platform_file.h"
#include "engine/signature.h"

namespace zarnik {
namespace {

using platform::FileAccess;
using platform::OpenFile;

ChangeResult Examine(OpenFile& file, VersionChange change) {
  std::array<char, kMapHeadSize> head{};
  // An upgrade reads no more than the signature, so even a file too short for a whole header can
  // be decided.
  const std::size_t wanted = change == VersionChange::Upgrade ? kSignatureSize : kMapHeadSize;
  const std::size_t length = file.ReadAt(std::span<char>(head.data(), wanted), 0);
  // Only a revert reads the lump directory, and so needs the file's size.
  const std::uint64_t size = change == VersionChange::Revert ? file.Size() : 0;
  return ExamineMap(std::span<const char>(head.data(), length), size, change);
}

ChangeResult Change(const std::filesystem::path& path, VersionChange change, ChangeMode mode, bool look_when_refused) {
  std::optional<OpenFile> file;
  try {
    file.emplace(path, FileAccess::ReadWrite);
  } catch (const FileError& refused) {
    if (!look_when_refused || !platform::IsWriteRefusal(refused.code())) throw;
    OpenFile look(path, FileAccess::ReadOnly);
    const ChangeResult found = Examine(look, change);
    look.Close();
    // The refusal matters only when a write was needed; otherwise the result found read-only is
    // returned below.
    if (found == ChangeResult::Changed) throw;
    return found;
  }
  // Locked before Examine reads, so the decision and the write fall under one hold of the lock.
  file->LockExclusive();
  const ChangeResult found = Examine(*file, change);
  if (found == ChangeResult::Changed && mode == ChangeMode::Write) {
    const std::string_view target = change == VersionChange::Upgrade ? NewSignature : OldSignature;
    // The byte sits at the same offset in the signature as in the file, so one constant picks it
    // and places it.
    file->WriteAt(target.substr(kVersionOffset, 1), kVersionOffset);
    file->Flush();
  }
  file->Close();
  return found;
}

}  // namespace

ChangeResult ExamineMap(std::span<const char> head, std::uint64_t size, VersionChange change) {
  const MapSignature signature = ClassifySignature({head.data(), std::min(head.size(), kSignatureSize)});
  const MapSignature done = change == VersionChange::Upgrade ? MapSignature::Version47 : MapSignature::Version46;
  // Tested first, so a revert parses the header only when the signature is not yet the wanted one.
  if (signature == done) return ChangeResult::AlreadyDone;
  if (change == VersionChange::Upgrade) {
    return signature == MapSignature::Version46 ? ChangeResult::Changed : ChangeResult::NotApplicable;
  }
  return IsUpgradedVersion46(ParseMapHeader(head, size)) ? ChangeResult::Changed : ChangeResult::NotApplicable;
}

UpgradeOutcome UpgradeFile(const std::filesystem::path& path) {
  const ChangeResult result = Change(path, VersionChange::Upgrade, ChangeMode::Write, false);
  return result == ChangeResult::Changed ? UpgradeOutcome::Upgraded : UpgradeOutcome::Unchanged;
}

ChangeResult ChangeMapVersion(const std::filesystem::path& path, VersionChange change, ChangeMode mode) {
  return Change(path, change, mode, true);
}

}  // namespace zarnik
