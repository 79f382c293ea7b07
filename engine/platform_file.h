#pragma once

// The few file calls the engine makes, one implementation per platform
// (platform_file_posix.cpp, and a Windows one beside it). Every failure is
// thrown as a FileError naming the path and the operating system's reason.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace zarnik::platform {

enum class FileAccess { ReadOnly, ReadWrite };

class OpenFile {
 public:
  // Opens an existing regular file; never creates one. Anything else that
  // exists under the path (folder, pipe, socket, device) is refused before it
  // is opened, so opening never blocks and never touches a device.
  OpenFile(std::filesystem::path path, FileAccess access);
  ~OpenFile();  // closes without reporting, for paths that already failed

  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // Waits for and takes an exclusive lock that lasts until the file closes.
  void LockExclusive();

  // Reads from `offset` on; fewer bytes than asked only at the end of file.
  std::size_t ReadAt(std::span<char> buffer, std::uint64_t offset);

  void WriteAt(std::span<const char> bytes, std::uint64_t offset);

  // Returns once what was written is on stable storage.
  void Flush();

  void Close();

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

}  // namespace zarnik::platform
