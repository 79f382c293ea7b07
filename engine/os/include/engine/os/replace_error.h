#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace zarnik::os {

// A file that a new version cannot replace keeping what it is (it has more
// than one name, an owner or attribute that a new file cannot be given, a
// folder that takes no new file), or that changed or moved while it was
// being replaced; or one whose patch in place, or the journal beside it,
// cannot be made or taken up. what() reads "PATH: REASON".
class ReplaceError : public std::runtime_error {
 public:
  ReplaceError(std::filesystem::path path, std::string reason);

  const std::filesystem::path& path() const noexcept { return path_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::filesystem::path path_;
  std::string reason_;
};

}  // namespace zarnik::os
