#pragma once

#include <stdexcept>
#include <string>

namespace zarnik::zip {

// Bytes that are not a zip archive this module can rewrite. what() reads
// "not a valid zip archive: REASON"; entry() names the entry to blame, as
// its raw bytes, or is empty when the archive as a whole is.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& reason, std::string entry = {})
      : std::runtime_error("not a valid zip archive: " + reason), reason_(reason), entry_(std::move(entry)) {}

  const std::string& reason() const noexcept { return reason_; }
  const std::string& entry() const noexcept { return entry_; }

 private:
  std::string reason_;
  std::string entry_;
};

}  // namespace zarnik::zip
