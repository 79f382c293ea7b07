#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "beside_file_windows.h"
#include "engine/os/file_error.h"
#include "engine/os/file_place_windows.h"
#include "engine/os/path_text.h"
#include "engine/os/replace_error.h"
#include "engine/os/replacement_file.h"
#include "engine/os/windows_error.h"
#include "engine/os/windows_path.h"

namespace zarnik::os {
namespace {

namespace fs = std::filesystem;
using namespace beside_file;
using windows_path::LongForm;

[[noreturn]] void Fail(const fs::path& path) { throw FileError(path, LastWindowsError()); }

// The attributes a program may give a file; the others (a folder's, a
// link's, compression, encryption) come from elsewhere or not at all.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Removes what `name` names only if it is `file`.
void RemoveIfNamed(const std::wstring& name, const FileIdentity& file) {
  const Handle named = OpenName(name, DELETE);
  BY_HANDLE_FILE_INFORMATION info{};
  if (named.valid() && ::GetFileInformationByHandle(named.get(), &info) && IdentityOf(info) == file) {
    RemoveThrough(named.get());
  }
}

HANDLE CreateNew(const std::wstring& name) {
  // Shared with nobody: while it is open, no other program reads, writes,
  // renames or removes it. DELETE, so that it can be removed through this
  // very handle. Hidden from listings as a dot name is elsewhere.
  return ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_HIDDEN, nullptr);
}

// Makes room under the temporary name, beside `original`, where a run that
// ended before it could remove its file left one, and nothing else: what
// is someone's stays.
void RemoveLeftover(const std::wstring& name, HANDLE original, const fs::path& temporary, const fs::path& shown) {
  const std::string named = PathText(temporary.filename());
  const auto cannot_remove = [&](std::error_code reason) {
    return ReplaceError(shown, "a file an earlier run left beside it, " + named + ", cannot be removed (" +
                                   reason.message() + "); remove it and try again");
  };
  const auto taken_by = [&](const std::string& what) {
    return ReplaceError(shown, "the name " + named + " beside it, which its rewrite needs, is taken by " + what +
                                   " that this program did not leave; move it away and try again");
  };
  const Handle found = OpenName(name, DELETE | FILE_READ_ATTRIBUTES);
  if (!found.valid()) {
    const DWORD reason = ::GetLastError();
    // Taken, yet nothing there to open: a link that leads nowhere.
    if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND) throw taken_by("a symbolic link");
    throw cannot_remove(WindowsError(reason));
  }
  const std::optional<std::string> other = OtherThanALeftover(found.get(), temporary.filename(), original);
  if (!other) throw cannot_remove(LastWindowsError());
  if (!other->empty()) throw taken_by(*other);
  if (!RemoveThrough(found.get())) throw cannot_remove(LastWindowsError());
}

}  // namespace

ReplacementFile::ReplacementFile(const fs::path& target, os::OpenFile& original, const LeftoverRemoved& removed)
    : shown_(target), target_(FileOf(target, original.handle())) {
  const BY_HANDLE_FILE_INFORMATION info = InformationOf(original.handle(), shown_);
  if (info.nNumberOfLinks > 1) {
    throw ReplaceError(shown_, "it has " + std::to_string(info.nNumberOfLinks) +
                                   " names (hard links), and a rewrite would leave the others with the old archive");
  }
  // Beside the target, so that the replacement stays within one volume. A
  // short name that says which file it replaces, by its number: only a run
  // that holds the file makes one, so one found while this run holds it was
  // left by a run that ended before it could remove it.
  wchar_t number[17];
  std::swprintf(number, 17, L"%08lx%08lx", info.nFileIndexHigh, info.nFileIndexLow);
  temporary_ = target_.parent_path() / (L".zarnik-" + std::wstring(number));
  const std::wstring temporary = Long(temporary_);
  // Removed on Ctrl+C from the moment it is made: one just after would
  // otherwise leave it behind.
  removal_.emplace(temporary);
  const auto make = [&] { return CreateNew(temporary); };
  HANDLE made = removal_->Make(make);
  bool was_taken = false;
  if (made == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) {
    RemoveLeftover(temporary, original.handle(), temporary_, shown_);
    if (removed) removed(temporary_);
    made = removal_->Make(make);
    was_taken = true;
  }
  if (made == INVALID_HANDLE_VALUE) {
    const DWORD reason = ::GetLastError();
    throw ReplaceError(shown_, "no new file can be made beside it: " +
                                   (was_taken && reason == ERROR_FILE_EXISTS
                                        ? PathText(temporary_.filename()) + " is there again as soon as it is removed"
                                        : WindowsError(reason).message()));
  }
  // Kept open from here until it replaces the target, so that it is never
  // looked up by its name again.
  file_.emplace(temporary_, made);
  try {
    // Made beside the target only if the folder still holds it by its name.
    if (!Names(Long(target_), IdentityOf(info), shown_)) {
      throw ReplaceError(shown_,
                         "it or its folder was moved or replaced while it was being upgraded; it is left as "
                         "it is");
    }
  } catch (...) {
    Abandon();
    throw;
  }
}

ReplacementFile::~ReplacementFile() { Abandon(); }

void ReplacementFile::Abandon() {
  if (file_ && !replaced_ && file_->handle() != INVALID_HANDLE_VALUE) {
    const std::wstring temporary = LongForm(temporary_);
    if (!temporary.empty()) RemoveWhileNamed(file_->handle(), temporary.c_str());
  }
  // No longer removed on Ctrl+C before its handle, which the removal goes
  // through, is closed.
  removal_.reset();
  file_.reset();
}

void ReplacementFile::Replace(os::OpenFile& original, const os::FileStamp& when_read) {
  const HANDLE handle = file_->handle();
  // The new archive takes the old one's attributes, and so loses the hidden
  // mark of its temporary name unless the old one has it too. A zero would
  // leave them as they are.
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(original.handle(), FileBasicInfo, &basic, sizeof basic)) Fail(shown_);
  FILE_BASIC_INFO kept{};
  kept.FileAttributes = basic.FileAttributes & kSettableAttributes;
  if (kept.FileAttributes == 0) kept.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(handle, FileBasicInfo, &kept, sizeof kept)) Fail(shown_);
  file_->Flush();

  if (original.Stamp() != when_read) {
    throw ReplaceError(shown_, "changed while it was being upgraded; it is left as it is");
  }
  const FileIdentity made = IdentityOf(InformationOf(handle, shown_));
  const std::wstring temporary = Long(temporary_);
  const std::wstring target = Long(target_);
  if (!Names(temporary, made, shown_)) {
    throw ReplaceError(shown_, "its new version's name " + PathText(temporary_.filename()) +
                                   " was taken by another file while it was written; it is left as it is");
  }

  // ReplaceFileW opens the new file sharing nothing, and fails with a
  // sharing violation while it is open here with any access to its data or
  // to its removal (under Wine too); the old one is open here sharing
  // nothing. So both are closed at the last moment, and from here on the
  // new file is known by its identity; Ctrl+C waits from here until the
  // caller has told what was done.
  removal_->Hold();
  try {
    file_->Close();
    original.Close();
  } catch (...) {
    RemoveIfNamed(temporary, made);
    throw;
  }
  // ReplaceFileW keeps what the old file is: its ACL, alternate streams,
  // creation time and short name.
  if (!::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr)) {
    const std::error_code reason = LastWindowsError();
    // Without a backup name, ReplaceFileW can fail after it removed the old
    // file: then the new one, under its temporary name, is all there is.
    const Handle old = OpenName(target, 0);
    if (!old.valid() && ::GetLastError() == ERROR_FILE_NOT_FOUND && Names(temporary, made, shown_)) {
      replaced_ = true;
      throw ReplaceError(shown_, "Windows removed it but could not put its new version in its place (" +
                                     reason.message() + "); the new version is " + PathText(temporary_.filename()) +
                                     " beside it: rename that to " + PathText(target_.filename()));
    }
    RemoveIfNamed(temporary, made);
    throw FileError(shown_, reason);
  }
  replaced_ = true;
  if (!Names(target, made, shown_)) {
    throw ReplaceError(shown_,
                       "another file was swapped in for its new version as it was put in its place; "
                       "its name no longer names the archive");
  }
}

}  // namespace zarnik::os
