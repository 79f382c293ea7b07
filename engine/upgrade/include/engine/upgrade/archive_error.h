#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace zarnik::upgrade {

// An archive that cannot be rewritten: not a valid zip archive, one of a kind
// not read here, one whose new version did not read back right, or a file
// whose owner, links or attributes a rewrite could not keep (the zip
// container's and the replacement's own errors, with the archive's path).
// what() reads "PATH: REASON", or
// "PATH: ENTRY: REASON" when one entry is to blame; entry names are kept as
// their raw bytes, for the caller to show safely.
class ArchiveError : public std::runtime_error {
 public:
  ArchiveError(std::filesystem::path path, std::string entry, std::string reason);

  const std::filesystem::path& path() const noexcept { return path_; }
  const std::string& entry() const noexcept { return entry_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::filesystem::path path_;
  std::string entry_;
  std::string reason_;
};

}  // namespace zarnik::upgrade
