#pragma once

// The maps inside a zip archive (a .pk3): every entry whose name ends in
// ".bsp" (any case) is a map entry, and its content's signature decides
// whether it changes, exactly as for a map file.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/signature.h"

namespace zarnik::zip {

enum class MapChange { Upgrade, Revert };

struct MapEntry {
  std::string name;  // as stored in the archive, raw bytes
  MapSignature found;
};

struct ArchiveReport {
  std::vector<MapEntry> maps;  // in central directory order
  bool rewritten = false;
};

// Whether an entry of this signature changes under `change`.
bool Changes(MapChange change, MapSignature found);

// Rewrites the archive with each map entry that `change` applies to changed
// in its version byte only; every other entry keeps its bytes. The new
// archive is written beside the old one, read back and checked, and renamed
// over it; an archive in which nothing changes is not written at all. On
// any failure the archive stays byte for byte as it was.
//
// Throws ArchiveError for an archive that is not valid or holds a map entry
// that cannot be rewritten (encrypted, or neither stored nor deflated), and
// FileError for a failing file call.
ArchiveReport RewriteMapArchive(const std::filesystem::path& path, MapChange change);

// What RewriteMapArchive would find, read without writing anything.
ArchiveReport InspectMapArchive(const std::filesystem::path& path);

// Whether a file name ends in ".bsp", any case.
bool IsMapEntryName(std::string_view name);

}  // namespace zarnik::zip
