#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "beside_file_windows.h"
#include "engine/os/file_error.h"
#include "engine/os/patched_in_place.h"
#include "engine/os/path_text.h"
#include "engine/os/removed_on_signal.h"
#include "engine/os/windows_error.h"
#include "patched_in_place_steps.h"

namespace zarnik::os {
namespace {

namespace fs = std::filesystem;
using namespace beside_file;
using namespace patch_steps;

// The file as its volume tells it apart: by its 128-bit ID, which ReFS
// needs whole, and its size.
PatchedFile IdentityOf(OpenFile& file, const fs::path& shown) {
  FILE_ID_INFO id{};
  if (!::GetFileInformationByHandleEx(file.handle(), FileIdInfo, &id, sizeof id)) {
    throw FileError(shown, LastWindowsError());
  }
  PatchedFile identity;
  identity.volume = id.VolumeSerialNumber;
  static_assert(sizeof id.FileId.Identifier == sizeof identity.number);
  std::memcpy(identity.number.data(), id.FileId.Identifier, identity.number.size());
  identity.size = file.Size();
  return identity;
}

std::string Reason(DWORD error) { return WindowsError(error).message(); }

// Marks the journal open as `journal` to go once closed, only while `name`
// still names it; where it has come to name another file, what the journal
// holds is taken out through the handle instead, so that it can never be
// taken for a whole journal. Returns 0, or the system's error.
DWORD RemoveJournal(HANDLE journal, const std::wstring& name, const FileIdentity& made, const fs::path& shown) {
  if (Names(name, made, shown)) return RemoveThrough(journal) ? 0 : ::GetLastError();
  FILE_END_OF_FILE_INFO end{};
  if (!::SetFileInformationByHandle(journal, FileEndOfFileInfo, &end, sizeof end) || !::FlushFileBuffers(journal)) {
    return ::GetLastError();
  }
  return 0;
}

// What is under the journal's name, told as a rewrite tells it of its
// temporary name.
std::string WhatIsAt(const std::wstring& name, const fs::path& named, HANDLE file) {
  const Handle found = OpenName(name, FILE_READ_ATTRIBUTES);
  // Taken, yet nothing there to open: a link that leads nowhere.
  if (!found.valid()) return "a symbolic link";
  const std::optional<std::string> other = OtherThanALeftover(found.get(), named, file);
  return other ? *other : std::string();
}

}  // namespace

void PatchInPlace(const fs::path& target, OpenFile& file, std::vector<PatchRegion> regions) {
  regions = InOrder(std::move(regions));
  if (regions.empty()) return;
  const PatchJournal journal{IdentityOf(file, target), std::move(regions)};
  const FileIdentity opened = beside_file::IdentityOf(InformationOf(file.handle(), target));
  const fs::path file_path = FileOf(target, file.handle());
  RefuseUnlessBefore(file, journal.regions, target);
  const std::string bytes = EncodeJournal(journal);
  if (bytes.size() > kMostJournalBytes) throw TooBig(target);

  const std::string name = JournalName(journal.file);
  const fs::path journal_path = file_path.parent_path() / name;
  const std::wstring long_name = Long(journal_path);
  // Removed on Ctrl+C before the file is written, from the moment it is
  // made: one just after would otherwise leave it behind.
  RemovedOnSignal removal(long_name);
  // Shared with nobody, never through a link or junction, and hidden from
  // listings as a dot name is elsewhere; DELETE, so that it is removed
  // through this very handle.
  const HANDLE made = removal.Make([&] {
    return ::CreateFileW(long_name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  });
  if (made == INVALID_HANDLE_VALUE) {
    const DWORD reason = ::GetLastError();
    if (reason != ERROR_FILE_EXISTS) throw CannotMake(target, Reason(reason));
    const std::string what = WhatIsAt(long_name, journal_path.filename(), file.handle());
    if (what.empty()) throw Unrecovered(target, name);
    throw Taken(target, name, what);
  }
  OpenFile journal_file(journal_path, made);
  const FileIdentity journal_made = beside_file::IdentityOf(InformationOf(made, target));

  // Until the first byte of the file is written, a failure removes the
  // journal; from then on the journal stays for the next run.
  bool needed = false;
  try {
    // Where it was meant to be, not where a link in its folder's place led.
    const std::optional<std::string> other = OtherThanALeftover(made, journal_path.filename(), file.handle());
    if (!other || !other->empty()) throw MovedWhileMade(target, name);
    try {
      journal_file.WriteAt(bytes, 0);
      journal_file.Flush();
    } catch (const FileError& error) {
      throw CannotWrite(target, name, error.reason());
    }
    // A folder's names are on stable storage once the file system has them:
    // Windows flushes no folder.
    if (!Names(Long(file_path), opened, target)) throw FolderMoved(target);

    removal.Hold();
    // A failing write or flush of the file leaves it closed (see
    // OpenFile), and the journal for the next run to put it back
    // from.
    needed = true;
    WriteRegions(file, journal.regions, false);
    file.Flush();
  } catch (...) {
    if (!needed && journal_file.handle() != INVALID_HANDLE_VALUE) {
      RemoveJournal(journal_file.handle(), long_name, journal_made, target);
    }
    throw;
  }
  if (const DWORD reason = RemoveJournal(made, long_name, journal_made, target); reason != 0) {
    throw CannotRemove(target, name, Reason(reason), false);
  }
  journal_file.Close();
}

std::optional<fs::path> JournalBeside(const fs::path& target, OpenFile& file) {
  try {
    const std::string name = JournalName(IdentityOf(file, target));
    const fs::path journal_path = FileOf(target, file.handle()).parent_path() / name;
    if (::GetFileAttributesW(Long(journal_path).c_str()) != INVALID_FILE_ATTRIBUTES) return journal_path;
  } catch (const FileError&) {
    // A folder that cannot be looked in tells nothing of a journal.
  } catch (const ReplaceError&) {
    // Nor does one that no longer holds the file by its name.
  }
  return std::nullopt;
}

std::optional<JournalFound> RecoverIfInterrupted(const fs::path& target, OpenFile& file) {
  const PatchedFile identity = IdentityOf(file, target);
  const std::string name = JournalName(identity);
  const fs::path journal_path = FileOf(target, file.handle()).parent_path() / name;
  const std::wstring long_name = Long(journal_path);
  Handle found = OpenName(long_name, GENERIC_READ | DELETE);
  if (!found.valid()) {
    const DWORD reason = ::GetLastError();
    if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND) return std::nullopt;
    throw CannotRead(target, name, Reason(reason));
  }
  // Never read into the file or removed unless it can be this program's.
  const std::optional<std::string> other = OtherThanALeftover(found.get(), journal_path.filename(), file.handle());
  if (!other) throw CannotRead(target, name, Reason(::GetLastError()));
  if (!other->empty()) throw Taken(target, name, *other);
  OpenFile journal_file(journal_path, found.release());

  std::optional<PatchJournal> journal;
  try {
    if (const std::uint64_t size = journal_file.Size(); size <= kMostJournalBytes) {
      std::string bytes(static_cast<std::size_t>(size), '\0');
      bytes.resize(journal_file.ReadAt(bytes, 0));
      journal = DecodeJournal(bytes);
    }
  } catch (const FileError& error) {
    throw CannotRead(target, name, error.reason());
  }
  if (journal && journal->file != identity) throw AnotherFilesJournal(target, name);
  if (journal) {
    WriteRegions(file, journal->regions, true);
    file.Flush();
  }
  // Through the handle it was read with, which is that very journal.
  if (!RemoveThrough(journal_file.handle())) {
    throw CannotRemove(target, name, Reason(::GetLastError()), journal.has_value());
  }
  journal_file.Close();
  return JournalFound{journal ? JournalFound::Kind::RolledBack : JournalFound::Kind::TornRemoved, journal_path};
}

}  // namespace zarnik::os
