#pragma once

// Why an archive cannot be read or rewritten here, one type for each
// meaning: bytes that are no valid zip archive, a valid archive that uses
// what is not supported here, and a new archive written here that does not
// read back as it was written. entry() names the entry to blame, as its raw
// bytes, or is empty when the archive as a whole is.

#include <stdexcept>
#include <string>
#include <utility>

namespace zarnik::zip {

class ZipError : public std::runtime_error {
 public:
  const std::string& reason() const noexcept { return reason_; }
  const std::string& entry() const noexcept { return entry_; }

 protected:
  ZipError(const char* kind, const std::string& reason, std::string entry)
      : std::runtime_error(kind + reason), reason_(reason), entry_(std::move(entry)) {}

 private:
  std::string reason_;
  std::string entry_;
};

// Damaged or invalid bytes: "not a valid zip archive: REASON".
class FormatError : public ZipError {
 public:
  explicit FormatError(const std::string& reason, std::string entry = {})
      : ZipError("not a valid zip archive: ", reason, std::move(entry)) {}
  // The same failure, blamed on `entry`.
  FormatError(const FormatError& error, std::string entry) : FormatError(error.reason(), std::move(entry)) {}
};

// A valid archive that uses what this program does not support.
class UnsupportedError : public ZipError {
 public:
  // An archive this program cannot read at all, as one split over several
  // disks: "a zip archive this program does not read: REASON".
  static UnsupportedError Reading(const std::string& reason) { return {kReading, reason, {}}; }
  // An entry this program cannot write again: "a zip archive this program
  // cannot rewrite: REASON".
  static UnsupportedError Rewriting(const std::string& reason) { return {kRewriting, reason, {}}; }
  // The same failure, blamed on `entry`.
  UnsupportedError(const UnsupportedError& error, std::string entry)
      : UnsupportedError(error.kind_, error.reason(), std::move(entry)) {}

 private:
  static constexpr const char* kReading = "a zip archive this program does not read: ";
  static constexpr const char* kRewriting = "a zip archive this program cannot rewrite: ";

  UnsupportedError(const char* kind, const std::string& reason, std::string entry)
      : ZipError(kind, reason, std::move(entry)), kind_(kind) {}

  const char* kind_;
};

// An archive written here that, read back, is not what was written: "the
// rewritten archive did not read back right: REASON". Never to be put in
// the place of the archive it was made from.
class CheckError : public ZipError {
 public:
  explicit CheckError(const std::string& reason, std::string entry = {})
      : ZipError("the rewritten archive did not read back right: ", reason, std::move(entry)) {}
};

}  // namespace zarnik::zip
