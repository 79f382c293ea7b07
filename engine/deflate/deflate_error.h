#pragma once

#include <stdexcept>
#include <string>

namespace zarnik::deflate {

// A deflate stream that the splice cannot take apart: invalid, cut short, or
// made in a way it does not rewrite. The caller recompresses instead, and
// zlib then reports a stream that is truly corrupt.
class DeflateError : public std::runtime_error {
 public:
  explicit DeflateError(const std::string& reason) : std::runtime_error(reason) {}
};

// The part of a stream held in memory would grow past its limit.
class DeflateLimitError : public DeflateError {
 public:
  using DeflateError::DeflateError;
};

}  // namespace zarnik::deflate
