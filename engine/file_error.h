#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace zarnik {

// The text of a path as UTF-8 on every platform, for messages.
std::string PathText(const std::filesystem::path& path);

// A failure to open, read, write, flush or close a file. what() reads
// "PATH: REASON", where REASON is the operating system's own description.
class FileError : public std::system_error {
 public:
  FileError(std::filesystem::path path, std::error_code reason);

  const std::filesystem::path& path() const noexcept { return path_; }
  std::string reason() const { return code().message(); }

 private:
  std::filesystem::path path_;
};

// Why a path that exists is refused: it is something other than a regular
// file (directories are reported with the system's own "Is a directory").
enum class NotRegularFile {
  NamedPipe = 1,
  Socket,
  CharacterDevice,
  BlockDevice,
  OtherKind,
};

const std::error_category& NotRegularFileCategory() noexcept;
std::error_code make_error_code(NotRegularFile kind) noexcept;

}  // namespace zarnik

template <>
struct std::is_error_code_enum<zarnik::NotRegularFile> : std::true_type {};
