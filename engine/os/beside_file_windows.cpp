/*
 * Finds the file a target really leads to, compares files by identity instead of name, and judges
 * what lies under a name beside the original. OpenName opens a name without following a link at
 * its end, and the questions are then put to the handle, so a later rename does not change which
 * file is meant. OpenName, RemoveThrough and OtherThanALeftover tell of a failure by their result
 * instead of throwing.
 */
#include "beside_file_windows.h"

#include <string_view>
#include <system_error>

#include "engine/os/file_error.h"
#include "engine/os/file_place_windows.h"
#include "engine/os/windows_error.h"
#include "engine/os/windows_path.h"

namespace zarnik::os::beside_file {
namespace {

namespace fs = std::filesystem;
using windows_path::FilePlace;
using windows_path::LongForm;
using windows_path::PlaceOf;
using windows_path::SameNameAnyCase;

// Takes the reason from the last error, so it must come straight after the call that failed.
[[noreturn]] void Fail(const fs::path& path) { throw FileError(path, LastWindowsError()); }

// Whether `name` (in the long form) is the path the system resolved the
// open file to: whether no link or junction lies on the way. A path on a
// share is not told apart, and counts as one with a link.
bool IsResolvedName(const std::wstring& name, HANDLE handle) {
  const std::optional<FilePlace> place = PlaceOf(handle);
  if (!place || name.size() < place->path.size()) return false;
  // For \\?\C:\maps\a.bsp and a place of \maps\a.bsp the rest is \\?\C: with its 6 characters, the
  // only form accepted below.
  const std::wstring_view drive = std::wstring_view(name).substr(0, name.size() - place->path.size());
  const bool only_a_drive = drive.size() == 6 && drive.starts_with(L"\\\\?\\") && drive[5] == L':';
  return only_a_drive && SameNameAnyCase(std::wstring_view(name).substr(drive.size()), place->path);
}

}  // namespace

std::wstring Long(const fs::path& path) {
  std::wstring full = LongForm(path);
  if (full.empty()) Fail(path);
  return full;
}

// The backup flag is needed to open a folder at all. On failure the Handle is invalid and the
// reason is left in GetLastError.
Handle OpenName(const std::wstring& name, DWORD access) {
  return Handle(::CreateFileW(name.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

BY_HANDLE_FILE_INFORMATION InformationOf(HANDLE handle, const fs::path& shown) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) Fail(shown);
  return info;
}

// A file index is unique only on its own volume, so the serial number has to be compared with it.
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

bool Names(const std::wstring& name, const FileIdentity& file, const fs::path& shown) {
  const Handle named = OpenName(name, 0);
  if (!named.valid()) {
    // Read before another call can overwrite it. Only a missing name means false; one that is
    // refused must not pass for absent.
    const DWORD reason = ::GetLastError();
    if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND) return false;
    throw FileError(shown, WindowsError(reason));
  }
  return IdentityOf(InformationOf(named.get(), shown)) == file;
}

// `handle` must have been opened with DELETE access.
bool RemoveThrough(HANDLE handle) {
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove) != 0;
}

fs::path FileOf(const fs::path& target, HANDLE handle) {
  const std::wstring full = Long(target);
  const DWORD attributes = ::GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail(target);
  // The target's own spelling is kept only when neither its last part nor a folder on the way is a
  // link.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && IsResolvedName(full, handle)) return target;
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    // On success the size leaves out the null: a path of 300 characters first asks for 301, more
    // than the 260 of MAX_PATH, and the second round returns 300. Looping also covers a file
    // renamed to a longer path between two calls.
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

// `found` has to be open on the name itself, as OpenName does it, or a link there would not show
// its reparse tag. Callers must keep an empty string, which means a leftover, apart from no value.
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
  // An original at \maps\a.bsp and a `named` of a.tmp give \maps\a.tmp as the place where `found`
  // should lie.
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

}  // namespace zarnik::os::beside_file
