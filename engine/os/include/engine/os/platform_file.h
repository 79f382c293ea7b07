#pragma once

// The few file calls the engine makes, one implementation per platform
// (platform_file_posix.cpp, and a Windows one beside it). Every failure is
// thrown as a FileError naming the path and the operating system's reason.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>
#include <utility>

namespace zarnik::os {

enum class FileAccess { ReadOnly, ReadWrite };

// A file to open: its path and, for a file found by walking a folder, the
// folder the walk began in. Below that folder no symbolic link is followed,
// so that the file opened is one inside the walked tree even when a folder
// of it is swapped for a link after the walk looked. Every link of a path
// named directly is followed.
struct FileLocation {
  FileLocation(std::filesystem::path file_path, std::filesystem::path walked_from = {})
      : path(std::move(file_path)), walk_root(std::move(walked_from)) {}
  FileLocation(const char* file_path) : path(file_path) {}

  std::filesystem::path path;
  std::filesystem::path walk_root;  // empty: not found in a walk
};

// What changes when anything writes to a file: its size, and the times of
// its last change of content and of anything else.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// How long LockExclusive waits for another program to let go of a file.
// Zarnik itself holds its lock for well under a second.
inline constexpr std::chrono::milliseconds kLockWait{5000};

class OpenFile {
 public:
  // Opens an existing regular file; never creates one. Anything else that
  // exists under the path (folder, pipe, socket, device) is refused without
  // being opened for reading or writing, also when the path is swapped
  // while it is opened, so opening never blocks and never touches a device.
  OpenFile(const FileLocation& location, FileAccess access);
#ifdef _WIN32
  using NativeHandle = void*;
#else
  using NativeHandle = int;
#endif
  // Takes over a file this program has just made and holds open, so that
  // it is never looked up by its name again; `path` names it in errors.
  OpenFile(std::filesystem::path path, NativeHandle handle);
  ~OpenFile();  // closes without reporting, for paths that already failed

  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // Takes an exclusive lock that lasts until the file closes, of every kind
  // other programs take (on Linux both flock and POSIX record locks), waiting
  // at most kLockWait for another holder; then fails with ZarnikError::Locked.
  // (On Windows the open itself waits so, and fails with the system's
  // sharing violation.) The file must be open for reading and writing.
  void LockExclusive();

  std::uint64_t Size();

  FileStamp Stamp();

  // Whether `path` still names this file, and not one renamed into its
  // place since it was opened (as a rewritten archive is).
  bool IsAt(const std::filesystem::path& path);

  // Reads from `offset` on; fewer bytes than asked only at the end of file.
  std::size_t ReadAt(std::span<char> buffer, std::uint64_t offset);

  void WriteAt(std::span<const char> bytes, std::uint64_t offset);

  // Returns once what was written is on stable storage.
  void Flush();

  void Close();

  // The path the file was opened by, which its errors name.
  const std::filesystem::path& path() const { return path_; }

  // The open descriptor or handle, for the calls this class does not make
  // itself (what a rewritten archive takes over from the old one).
#ifdef _WIN32
  void* handle() const { return handle_; }
#else
  int descriptor() const { return handle_; }
#endif

 private:
  [[noreturn]] void Fail(int system_error);
  [[noreturn]] void Fail(std::error_code reason);

  std::filesystem::path path_;
#ifdef _WIN32
  void* handle_;
#else
  int handle_;
#endif
};

// True when a read-write open failed only because writing is refused (no
// write permission, read-only storage, an immutable file, a running
// program), so that opening the file read-only can still tell what it is.
bool IsWriteRefusal(std::error_code reason) noexcept;

}  // namespace zarnik::os
