#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/os/platform_file.h"

namespace zarnik::zip {

// Where the parts of an archive are, from its end records.
struct ArchiveLayout {
  std::uint64_t size;
  std::uint64_t entries;
  std::uint64_t directory_offset;
  std::uint64_t directory_size;
  std::uint64_t end_offset;                       // the plain end record
  std::optional<std::uint64_t> zip64_end_offset;  // the ZIP64 end record, when there is one
  std::uint64_t zip64_end_size;
  // Bytes in front of the archive (a self-extracting program, or another
  // archive joined before it), which the archive's own offsets do not count:
  // every offset here is from the start of the file, and the records hold
  // offsets less this.
  std::uint64_t front = 0;
  // Bytes behind the end record and its comment, kept as they are.
  std::uint64_t behind = 0;

  std::uint64_t DirectoryEnd() const { return directory_offset + directory_size; }
  std::uint64_t Zip64LocatorOffset() const;
};

ArchiveLayout ReadArchiveLayout(os::OpenFile& file, std::uint64_t size);

// The central directory headers one after another, each read whole.
class CentralDirectory {
 public:
  CentralDirectory(os::OpenFile& file, const ArchiveLayout& layout);

  // Reads the next header into `header`; false after the last one.
  bool Next(std::string& header);

 private:
  os::OpenFile& file_;
  const ArchiveLayout& layout_;
  std::uint64_t at_;
  std::uint64_t read_ = 0;
};

// Reads exactly `size` bytes at `offset`, or throws FormatError naming
// `what` when the file ends first.
std::string ReadExactly(os::OpenFile& file, std::uint64_t offset, std::size_t size, const char* what);

}  // namespace zarnik::zip
