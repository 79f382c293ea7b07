#pragma once

// The maps inside a zip archive (a .pk3): every entry whose name ends in
// ".bsp" (any case) is a map entry, and its content decides what an upgrade
// or a revert does to it, exactly as for a map file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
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
// fields, comments and dates. The whole archive is checked first; the new
// one is written beside the old one (past a symbolic link, beside the file
// it names), given what the old one is (see ReplacementFile), read back and
// checked, flushed and renamed over it. An archive in which nothing changes
// is not written at all, and a dry run goes as far as making the new file
// and giving it the old one's owner and attributes, and removes it again,
// so that it meets every refusal the real run would. On any failure the
// archive stays byte for byte as it was. An archive that cannot be opened
// for writing only because writing is refused is looked at read-only, as a
// map file is.
//
// Throws ArchiveError for an archive that is not valid, holds a map entry
// that cannot be rewritten (encrypted, neither stored nor deflated, or
// claiming more than a map can be) or is a file whose owner, links or
// attributes a rewrite could not keep, and FileError for a failing file
// call.
//
// `progress`, when given, is told now and then how many bytes of the new
// archive are written, and how many the old one has.
using ArchiveProgress = std::function<void(std::uint64_t written, std::uint64_t total)>;
ArchiveReport ChangeArchiveMaps(const std::filesystem::path& path, VersionChange change, ChangeMode mode,
                                const ArchiveProgress& progress = {});

struct MapEntryHeader {
  std::string name;
  MapHeader header;
  std::string unreadable;  // why the map cannot be read (encrypted, another method, damaged); empty when it can
};

// The header of every map entry, read without opening the archive for
// writing. Throws ArchiveError for an archive that is not valid.
std::vector<MapEntryHeader> ReadArchiveMapHeaders(const std::filesystem::path& path);

}  // namespace zarnik::zip
