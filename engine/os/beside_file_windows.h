#pragma once

// What every file this program makes beside a file it changes on Windows
// (a rewrite's new version, an in-place patch's journal) is checked by: the
// file the target names past links, the names around it looked at without
// following a link or junction there, and what may be found under the name
// it makes.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace zarnik::os::beside_file {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Every call on these paths goes through the long form, which reaches past
// MAX_PATH; fails as `path`'s.
std::wstring Long(const std::filesystem::path& path);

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
  // Hands the handle to another owner.
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

// What a name itself leads to, a link or junction there not followed. Open
// for no more than `access`: with none, no share mode of another program's
// keeps it out, and a file open here without FILE_SHARE_DELETE is found too.
Handle OpenName(const std::wstring& name, DWORD access);

// A file as the system tells it apart from every other: its volume, and its
// number on the volume.
struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  bool operator==(const FileIdentity&) const = default;
};

BY_HANDLE_FILE_INFORMATION InformationOf(HANDLE handle, const std::filesystem::path& shown);
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info);

// Whether `name` names `file`. A name that names nothing does not; a name
// that cannot be looked at fails as `shown`'s.
bool Names(const std::wstring& name, const FileIdentity& file, const std::filesystem::path& shown);

// Marks the file of `handle` to go when its last handle closes: that very
// file, whatever its name has become.
bool RemoveThrough(HANDLE handle);

// The file that `target` names, past symbolic links, so that a link stays a
// link and the file it names is the one changed: by the name the system
// knows the open file under. Wine shows a link to a file as the file
// itself, which only the resolved path tells apart.
std::filesystem::path FileOf(const std::filesystem::path& target, HANDLE handle);

// What `found`, under the name `named` beside `original`, is when it is
// not a file this program left there: a regular file of one name that lies
// there itself. Empty when it is such a file; nothing when it cannot be
// told.
std::optional<std::string> OtherThanALeftover(HANDLE found, const std::filesystem::path& named, HANDLE original);

}  // namespace zarnik::os::beside_file
