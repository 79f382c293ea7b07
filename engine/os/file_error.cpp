/*
 * Carries a path and its error code in one exception, and gives this program's own reasons for
 * refusing a file an error category beside the system's.
 */
#include "engine/os/file_error.h"

#include <utility>

#include "engine/os/path_text.h"

namespace zarnik::os {

// PathText needs `path` whole; the base is initialised first, so the move into path_ comes after
// it.
FileError::FileError(std::filesystem::path path, std::error_code reason)
    : std::system_error(reason, PathText(path)), path_(std::move(path)) {}

namespace {

class ZarnikErrorCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "zarnik"; }

  std::string message(int value) const override {
    switch (static_cast<ZarnikError>(value)) {
      case ZarnikError::NamedPipe: return "Is a named pipe (FIFO), not a regular file";
      case ZarnikError::Socket: return "Is a socket, not a regular file";
      case ZarnikError::CharacterDevice: return "Is a character device, not a regular file";
      case ZarnikError::BlockDevice: return "Is a block device, not a regular file";
      case ZarnikError::OtherKind: return "Is not a regular file";
      case ZarnikError::Locked: return "The file is in use by another program (locked)";
      case ZarnikError::NoProc: return "Cannot open the file safely without /proc, which is not mounted";
      case ZarnikError::LinkInWalk:
        return "Reached through a symbolic link below the folder being walked, which is not followed";
    }
    // Reached only by a value that none of the cases lists.
    return "Unknown error";
  }
};

}  // namespace

// The address is the category's identity, so there must be one object; C++ builds a local static
// once even when threads race to it.
const std::error_category& ZarnikErrorCategory() noexcept {
  static const ZarnikErrorCategoryImpl category;
  return category;
}

// Pairs the value with the category, so that the code's message() comes from the switch above.
std::error_code make_error_code(ZarnikError error) noexcept { return {static_cast<int>(error), ZarnikErrorCategory()}; }

}  // namespace zarnik::os
