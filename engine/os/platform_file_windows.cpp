#include <windows.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/os/file_error.h"
#include "engine/os/file_place_windows.h"
#include "engine/os/platform_file.h"
#include "engine/os/windows_error.h"
#include "engine/os/windows_path.h"

namespace zarnik::os {
namespace {

using windows_path::FilePlace;
using windows_path::IsDeviceName;
using windows_path::IsDevicePath;
using windows_path::LongForm;
using windows_path::LongFormOrAsGiven;
using windows_path::PlaceOf;
using windows_path::SameNameAnyCase;

constexpr DWORD kBusyRetryMilliseconds = 50;

// ReadFile and WriteFile take 32-bit lengths.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// A walked file reached through a symbolic link or junction is refused
// with Windows' own word for a name it will not resolve through a link,
// which is what ELOOP is elsewhere.
constexpr DWORD kLinkInWalk = ERROR_CANT_RESOLVE_FILENAME;

// Windows counts file times in 100-nanosecond steps from 1601.
constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
constexpr std::int64_t kNanosecondsPerTick = 100;

OVERLAPPED AtOffset(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// Nanoseconds since 1970, as on POSIX. A time that does not fit (a file
// system that keeps none gives 0, which is 1601) is kept at the end of the
// range, where it still compares equal to itself.
std::int64_t Nanoseconds(LARGE_INTEGER ticks) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max() / kNanosecondsPerTick;
  const std::int64_t kept = std::clamp(ticks.QuadPart, kTicksFrom1601To1970 - kMost, kTicksFrom1601To1970 + kMost);
  return (kept - kTicksFrom1601To1970) * kNanosecondsPerTick;
}

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

// What a walk added to `root` to name `path`: the folders and the file
// below it. Nothing when `path` is not so made, for a path the walk cannot
// have found.
std::optional<std::filesystem::path> PiecesBelow(const std::filesystem::path& root, const std::filesystem::path& path) {
  const std::wstring& text = path.native();
  const std::wstring& start = root.native();
  if (text.size() <= start.size() || text.compare(0, start.size(), start) != 0) return std::nullopt;
  std::size_t at = start.size();
  while (at < text.size() && IsSlash(text[at])) ++at;
  // "maps" + "\a.bsp", "maps\" + "a.bsp" and "C:" + "a.bsp", but not "maps" + "2\a.bsp".
  const bool root_ended = IsSlash(start.back()) || start.back() == L':';
  if (at == text.size() || (at == start.size() && !root_ended)) return std::nullopt;
  std::filesystem::path below(text.substr(at));
  for (const std::filesystem::path& piece : below) {
    if (piece == L"." || piece == L"..") return std::nullopt;
  }
  return below;
}

// Why the walked file `below` `root` is not to be opened: a folder or the
// file on the way there is a reparse point (a symbolic link or junction),
// or is missing. Windows has no open that refuses links on the way, so
// each piece is looked at by its name before the file is opened.
std::error_code LinkOnTheWay(const std::filesystem::path& root, const std::filesystem::path& below) {
  std::filesystem::path reached = root;
  for (const std::filesystem::path& piece : below) {
    reached /= piece;
    const DWORD attributes = ::GetFileAttributesW(LongFormOrAsGiven(reached).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastWindowsError();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return WindowsError(kLinkInWalk);
  }
  return {};
}

// Whether the open `file` is the one `below` `root` by the names the system
// resolved: a folder swapped for a link after the pieces were looked at
// leads elsewhere, which shows here, before anything is read or written.
std::error_code OpenedBelow(HANDLE file, const std::filesystem::path& root, const std::filesystem::path& below) {
  const HANDLE folder = ::CreateFileW(LongFormOrAsGiven(root).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return LastWindowsError();
  std::optional<FilePlace> expected = PlaceOf(folder);
  const std::error_code folder_reason = expected ? std::error_code() : LastWindowsError();
  ::CloseHandle(folder);
  if (!expected) return folder_reason;
  const std::optional<FilePlace> opened = PlaceOf(file);
  if (!opened) return LastWindowsError();
  std::wstring& path = expected->path;
  if (path.empty() || !IsSlash(path.back())) path += L'\\';
  path += below.native();
  std::replace(path.begin(), path.end(), L'/', L'\\');
  const bool same = opened->volume == expected->volume && SameNameAnyCase(opened->path, path);
  return same ? std::error_code() : WindowsError(kLinkInWalk);
}

}  // namespace

OpenFile::OpenFile(const FileLocation& location, FileAccess access)
    : path_(location.path), handle_(INVALID_HANDLE_VALUE) {
  // Every reason is one of Windows' own, in the system's words. A device
  // is refused as Explorer refuses a file named CON.
  if (IsDevicePath(path_.native()) || IsDeviceName(path_)) Fail(WindowsError(ERROR_BAD_DEVICE));

  const std::wstring full = LongForm(path_);
  if (full.empty()) Fail(LastWindowsError());

  std::optional<std::filesystem::path> below;
  if (!location.walk_root.empty()) {
    below = PiecesBelow(location.walk_root, path_);
    if (!below) Fail(WindowsError(ERROR_INVALID_PARAMETER));
    if (const std::error_code link = LinkOnTheWay(location.walk_root, *below)) Fail(link);
  }

  const DWORD attributes = ::GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail(LastWindowsError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) Fail(WindowsError(kErrorDirectoryNotSupported));

  // Writing opens share nothing, so that no other program reads or writes
  // the file while it is open here: the open is the lock. While another
  // program holds the file, the open is tried again for as long as a lock
  // is waited for on other systems.
  const DWORD rights = access == FileAccess::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const DWORD sharing = access == FileAccess::ReadWrite ? 0 : FILE_SHARE_READ;
  const auto give_up = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    handle_ = ::CreateFileW(full.c_str(), rights, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ != INVALID_HANDLE_VALUE) break;
    const std::error_code reason = LastWindowsError();
    if (reason.value() != ERROR_SHARING_VIOLATION && reason.value() != ERROR_LOCK_VIOLATION) Fail(reason);
    if (std::chrono::steady_clock::now() >= give_up) Fail(reason);
    ::Sleep(kBusyRetryMilliseconds);
  }

  switch (::GetFileType(handle_)) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_CHAR: Fail(WindowsError(ERROR_BAD_DEVICE));
    case FILE_TYPE_PIPE: Fail(WindowsError(ERROR_NOT_SUPPORTED));
    default: {
      const std::error_code reason = LastWindowsError();
      Fail(reason.value() != NO_ERROR ? reason : WindowsError(ERROR_NOT_SUPPORTED));
    }
  }
  if (below) {
    if (const std::error_code elsewhere = OpenedBelow(handle_, location.walk_root, *below)) Fail(elsewhere);
  }
}

OpenFile::OpenFile(std::filesystem::path path, NativeHandle handle) : path_(std::move(path)), handle_(handle) {}

OpenFile::~OpenFile() {
  if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
}

void OpenFile::LockExclusive() {
  // Nothing to take: a file opened for writing is opened with share mode 0,
  // which already keeps every other program out until it is closed.
}

std::uint64_t OpenFile::Size() {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle_, &size)) Fail(LastWindowsError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

FileStamp OpenFile::Stamp() {
  // ChangeTime moves with anything done to the file, as ctime does.
  FILE_BASIC_INFO times{};
  if (!::GetFileInformationByHandleEx(handle_, FileBasicInfo, &times, sizeof times)) Fail(LastWindowsError());
  return {Size(), Nanoseconds(times.LastWriteTime), Nanoseconds(times.ChangeTime)};
}

bool OpenFile::IsAt(const std::filesystem::path&) {
  // Open without FILE_SHARE_DELETE, the file cannot be renamed or replaced
  // while it is open here.
  return true;
}

std::size_t OpenFile::ReadAt(std::span<char> buffer, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const auto wanted = static_cast<DWORD>(std::min(buffer.size() - done, kMaxTransfer));
    OVERLAPPED at = AtOffset(offset + done);
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer.data() + done, wanted, &got, &at)) {
      const std::error_code reason = LastWindowsError();
      if (reason.value() == ERROR_HANDLE_EOF) break;
      Fail(reason);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void OpenFile::WriteAt(std::span<const char> bytes, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto wanted = static_cast<DWORD>(std::min(bytes.size() - done, kMaxTransfer));
    OVERLAPPED at = AtOffset(offset + done);
    DWORD put = 0;
    if (!::WriteFile(handle_, bytes.data() + done, wanted, &put, &at)) Fail(LastWindowsError());
    if (put == 0) Fail(WindowsError(ERROR_WRITE_FAULT));
    done += put;
  }
}

void OpenFile::Flush() {
  if (!::FlushFileBuffers(handle_)) Fail(LastWindowsError());
}

void OpenFile::Close() {
  // The handle is gone even when CloseHandle reports an error.
  if (!::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) Fail(LastWindowsError());
}

void OpenFile::Fail(std::error_code reason) {
  // A failing constructor gets no destructor call, so the handle is released
  // here; nothing is done with a file after it failed anyway.
  if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  throw FileError(path_, reason);
}

bool IsWriteRefusal(std::error_code reason) noexcept {
  if (reason.category() != WindowsErrorCategory()) return false;
  const auto value = static_cast<DWORD>(reason.value());
  return value == ERROR_ACCESS_DENIED || value == ERROR_WRITE_PROTECT || value == ERROR_FILE_READ_ONLY;
}

}  // namespace zarnik::os
