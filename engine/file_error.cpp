/*
 * Turns a path and an error code into an exception whose text names both, and gives the kinds of
 * non-regular file an error category that supplies their reasons.
 */
#include "engine/file_error.h"

#include <utility>

namespace zarnik {

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// The base is initialised before path_, so PathText reads `path` before it is moved from.
FileError::FileError(std::filesystem::path path, std::error_code reason)
    : std::system_error(reason, PathText(path)), path_(std::move(path)) {}

namespace {

class NotRegularFileCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "zarnik.not-regular-file"; }

  std::string message(int value) const override {
    switch (static_cast<NotRegularFile>(value)) {
      case NotRegularFile::NamedPipe: return "Is a named pipe (FIFO), not a regular file";
      case NotRegularFile::Socket: return "Is a socket, not a regular file";
      case NotRegularFile::CharacterDevice: return "Is a character device, not a regular file";
      case NotRegularFile::BlockDevice: return "Is a block device, not a regular file";
      case NotRegularFile::OtherKind: break;
    }
    // OtherKind and values outside the enum both end here.
    return "Is not a regular file";
  }
};

}  // namespace

// Error codes compare categories by address, so every caller must get this one static object.
const std::error_category& NotRegularFileCategory() noexcept {
  static const NotRegularFileCategoryImpl category;
  return category;
}

std::error_code make_error_code(NotRegularFile kind) noexcept {
  return {static_cast<int>(kind), NotRegularFileCategory()};
}

}  // namespace zarnik
