#pragma once

#include <stdexcept>
#include <string>

namespace zarnik::zip {

// Bytes that are not a zip archive this module can rewrite. what() reads
// "not a valid zip archive: REASON".
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& reason) : std::runtime_error("not a valid zip archive: " + reason) {}
};

}  // namespace zarnik::zip
