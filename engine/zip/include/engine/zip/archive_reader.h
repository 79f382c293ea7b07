#pragma once

// The read side of an archive: its layout, every entry as the central
// directory and its local header agree on it, and the checks that the
// archive is whole, made before anything is written, so that a damaged
// archive is refused as it is and never blamed on a rewrite.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/os/platform_file.h"
#include "engine/zip/archive_layout.h"
#include "engine/zip/entry_headers.h"

namespace zarnik::zip {

struct ArchiveEntry {
  std::string name;  // raw bytes
  std::uint16_t method;
  std::uint16_t flags;
  std::uint32_t unix_mode;  // see CentralHeader
  EntryValues values;       // as the central directory has them
  std::uint64_t data_offset;
  std::optional<DataDescriptorLayout> descriptor;
  std::uint64_t end;  // where its local header, data and descriptor end

  bool IsSymbolicLink() const { return (unix_mode & kUnixTypeMask) == kUnixSymbolicLink; }
};

struct ArchiveContents {
  ArchiveLayout layout;
  std::vector<ArchiveEntry> entries;  // in central directory order
};

// Reads the central directory and every local header, and checks that
// each local header names the same entry with the same method, flags,
// CRC-32 and sizes (those a data descriptor holds instead may be zero), that
// each descriptor matches, that no two entries share or overlap and that
// all data ends before the central directory. Throws FormatError, naming
// the entry to blame.
ArchiveContents ReadArchiveContents(os::OpenFile& file);

// The entry's local header, whole.
std::string ReadLocalHeader(os::OpenFile& file, const ArchiveEntry& entry);

}  // namespace zarnik::zip
