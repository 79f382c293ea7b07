#pragma once

// The maps inside a zip archive (a .pk3): every entry whose name ends in
// ".bsp" (any case) is a map entry, and its content decides what an upgrade
// or a revert does to it, exactly as for a map file.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/map_header.h"
#include "engine/upgrade_file.h"

namespace zarnik::zip {

struct MapEntryResult {
  std::string name;  // as stored in the archive, raw bytes
  ChangeResult result;
};

struct ArchiveReport {
  std::vector<MapEntryResult> maps;  // in central directory order
  bool rewritten = false;
};

// Changes the version byte of every map entry that `change` applies to, and
// nothing else: every other entry keeps its bytes, names, order, extra
// fields, comments and dates. The new archive is written beside the old
// one, read back and checked, flushed and renamed over it; an archive in
// which nothing changes is not written at all, and a dry run goes as far as
// the open for writing and the lock. On any failure the archive stays byte
// for byte as it was. An archive that cannot be opened for writing only
// because writing is refused is looked at read-only, as a map file is.
//
// Throws ArchiveError for an archive that is not valid or holds a map entry
// that cannot be rewritten (encrypted, or neither stored nor deflated), and
// FileError for a failing file call.
ArchiveReport ChangeArchiveMaps(const std::filesystem::path& path, VersionChange change, ChangeMode mode);

struct MapEntryHeader {
  std::string name;
  MapHeader header;
};

// The header of every map entry, read without opening the archive for
// writing. Throws as ChangeArchiveMaps does.
std::vector<MapEntryHeader> ReadArchiveMapHeaders(const std::filesystem::path& path);

// Whether an entry or file name ends in ".bsp", any case.
bool IsMapEntryName(std::string_view name);

}  // namespace zarnik::zip
