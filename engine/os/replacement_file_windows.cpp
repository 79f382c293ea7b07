#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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
using windows_path::FilePlace;
using windows_path::LongForm;
using windows_path::PlaceOf;
using windows_path::SameNameAnyCase;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes a program may give a file; the others (a folder's, a
// link's, compression, encryption) come from elsewhere or not at all.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

[[noreturn]] void Fail(const fs::path& path) { throw FileError(path, LastWindowsError()); }

// Every call on these paths goes through the long form, which reaches past
// MAX_PATH.
std::wstring Long(const fs::path& path) {
  std::wstring full = LongForm(path);
  if (full.empty()) Fail(path);
  return full;
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// What a name itself leads to, a link or junction there not followed. Open
// for no more than `access`: with none, no share mode of another program's
// keeps it out, and a file open here without FILE_SHARE_DELETE is found too.
Handle OpenName(const std::wstring& name, DWORD access) {
  return Handle(::CreateFileW(name.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// A file as the system tells it apart from every other: its volume, and its
// number on the volume.
struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  bool operator==(const FileIdentity&) const = default;
};

BY_HANDLE_FILE_INFORMATION InformationOf(HANDLE handle, const fs::path& shown) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) Fail(shown);
  return info;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Whether `name` names `file`. A name that names nothing does not; a name
// that cannot be looked at fails as `shown`'s.
bool Names(const std::wstring& name, const FileIdentity& file, const fs::path& shown) {
  const Handle named = OpenName(name, 0);
  if (!named.valid()) {
    const DWORD reason = ::GetLastError();
    if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND) return false;
    throw FileError(shown, WindowsError(reason));
  }
  return IdentityOf(InformationOf(named.get(), shown)) == file;
}

// Marks the file of `handle` to go when its last handle closes: that very
// file, whatever its name has become.
bool RemoveThrough(HANDLE handle) {
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove) != 0;
}

// Removes what `name` names only if it is `file`.
void RemoveIfNamed(const std::wstring& name, const FileIdentity& file) {
  const Handle named = OpenName(name, DELETE);
  BY_HANDLE_FILE_INFORMATION info{};
  if (named.valid() && ::GetFileInformationByHandle(named.get(), &info) && IdentityOf(info) == file) {
    RemoveThrough(named.get());
  }
}

// Whether `name` (in the long form) is the path the system resolved the
// open file to: whether no link or junction lies on the way. A path on a
// share is not told apart, and counts as one with a link.
bool IsResolvedName(const std::wstring& name, HANDLE handle) {
  const std::optional<FilePlace> place = PlaceOf(handle);
  if (!place || name.size() < place->path.size()) return false;
  const std::wstring_view drive = std::wstring_view(name).substr(0, name.size() - place->path.size());
  const bool only_a_drive = drive.size() == 6 && drive.starts_with(L"\\\\?\\") && drive[5] == L':';
  return only_a_drive && SameNameAnyCase(std::wstring_view(name).substr(drive.size()), place->path);
}

// The file that `target` names, past symbolic links, so that a link stays a
// link and the file it names is the one rewritten: by the name the system
// knows the open file under. Wine shows a link to a file as the file
// itself, which only the resolved path tells apart.
fs::path FileOf(const fs::path& target, HANDLE handle) {
  const std::wstring full = Long(target);
  const DWORD attributes = ::GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail(target);
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && IsResolvedName(full, handle)) return target;
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
    if (size == 0) Fail(target);
    // Too small: the size needed, the terminating null included.
    if (size < name.size()) {
      name.resize(size);
      return name;
    }
    name.resize(size);
  }
}

HANDLE CreateNew(const std::wstring& name) {
  // Shared with nobody: while it is open, no other program reads, writes,
  // renames or removes it. DELETE, so that it can be removed through this
  // very handle. Hidden from listings as a dot name is elsewhere.
  return ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_HIDDEN, nullptr);
}

// What `found`, under the name `named` beside `original`, is when it is
// not a file this program left there: a regular file of one name that lies
// there itself. Empty when it is such a file; nothing when it cannot be
// told.
std::optional<std::string> OtherThanALeftover(HANDLE found, const fs::path& named, HANDLE original) {
  FILE_ATTRIBUTE_TAG_INFO kind{};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandleEx(found, FileAttributeTagInfo, &kind, sizeof kind) ||
      !::GetFileInformationByHandle(found, &info)) {
    return std::nullopt;
  }
  const std::optional<FilePlace> there = PlaceOf(found);
  if (!there) return std::nullopt;
  std::optional<FilePlace> expected = PlaceOf(original);
  if (!expected) return std::nullopt;
  expected->path.resize(expected->path.find_last_of(L'\\') + 1);
  expected->path += named.native();
  if ((kind.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    if (kind.ReparseTag == IO_REPARSE_TAG_SYMLINK) return "a symbolic link";
    if (kind.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT) return "a junction";
    return "something that is not a regular file";
  }
  // Led elsewhere, by a link that Wine shows as what it leads to.
  if (there->volume != expected->volume || !SameNameAnyCase(there->path, expected->path)) return "a symbolic link";
  if ((kind.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a folder";
  if ((kind.FileAttributes & FILE_ATTRIBUTE_DEVICE) != 0 || ::GetFileType(found) != FILE_TYPE_DISK) {
    return "something that is not a regular file";
  }
  if (info.nNumberOfLinks > 1) return "a file with other names (hard links)";
  return std::string();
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
