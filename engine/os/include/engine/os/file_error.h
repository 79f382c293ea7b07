#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace zarnik::os {

// A failure to open, read, write, flush or close a file. what() reads
// "PATH: REASON", where REASON is the operating system's own description
// or one of Zarnik's own below.
class FileError : public std::system_error {
 public:
  FileError(std::filesystem::path path, std::error_code reason);

  const std::filesystem::path& path() const noexcept { return path_; }
  std::string reason() const { return code().message(); }

 private:
  std::filesystem::path path_;
};

// Zarnik's own reasons on Linux, where the system has no word for them: a
// path that exists but is something other than a regular file (directories
// are reported with the system's own "Is a directory"), a file that stayed
// locked by another program for longer than Zarnik waits, a file that
// cannot be opened safely because /proc is not mounted, and a file found in
// a walk of a folder that is now reached through a symbolic link. On Windows every
// reason is one of the system's own.
enum class ZarnikError {
  NamedPipe = 1,
  Socket,
  CharacterDevice,
  BlockDevice,
  OtherKind,
  Locked,
  NoProc,
  LinkInWalk,
};

const std::error_category& ZarnikErrorCategory() noexcept;
std::error_code make_error_code(ZarnikError error) noexcept;

}  // namespace zarnik::os

template <>
struct std::is_error_code_enum<zarnik::os::ZarnikError> : std::true_type {};
