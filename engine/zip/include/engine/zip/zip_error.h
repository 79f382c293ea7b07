#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace zarnik::zip {

// Bytes that are not a zip archive this module can rewrite. what() reads
// "not a valid zip archive: REASON" for damaged or invalid bytes, and
// "a zip archive this program does not read: REASON" for a valid archive
// that uses what is not supported here; entry() names the entry to blame,
// as its raw bytes, or is empty when the archive as a whole is.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& reason, std::string entry = {})
      : FormatError("not a valid zip archive: ", reason, std::move(entry)) {}

  static FormatError Unsupported(const std::string& reason) {
    return FormatError("a zip archive this program does not read: ", reason, {});
  }

  FormatError(const FormatError& error, std::string entry)
      : std::runtime_error(error.what()), reason_(error.reason_), entry_(std::move(entry)) {}

  const std::string& reason() const noexcept { return reason_; }
  const std::string& entry() const noexcept { return entry_; }

 private:
  FormatError(const char* kind, const std::string& reason, std::string entry)
      : std::runtime_error(kind + reason), reason_(reason), entry_(std::move(entry)) {}

  std::string reason_;
  std::string entry_;
};

}  // namespace zarnik::zip
