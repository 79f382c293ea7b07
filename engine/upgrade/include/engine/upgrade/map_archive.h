#pragma once

// The maps inside a zip archive (a .pk3): every entry whose name ends in
// ".bsp" (any case) is a map entry, and its content decides what an upgrade
// or a revert does to it, exactly as for a map file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/bsp/map_header.h"
#include "engine/os/platform_file.h"
#include "engine/upgrade/upgrade_file.h"

namespace zarnik::upgrade {

struct MapEntryResult {
  std::string name;  // as stored in the archive, raw bytes
  ChangeResult result;
  // Why the map cannot be changed (encrypted, another method, damaged), as
  // "REASON"; empty when it can. Such a map is left as it is.
  std::string failure;
};

// How a change went about an archive, or in a dry run would.
enum class ArchiveWay {
  Untouched,       // nothing in it changes
  PatchedInPlace,  // changed where it lies, in a few bytes per map
  Rewritten,       // written anew beside itself and put in its place
};

struct ArchiveReport {
  std::vector<MapEntryResult> maps;  // in central directory order
  ArchiveWay way = ArchiveWay::Untouched;
};

// Changes the version byte of every map entry that `change` applies to, and
// nothing else: every other entry keeps its bytes, names, order, extra
// fields, comments and dates. Where every map to change keeps the exact
// length of its data (a stored map always; a deflated one when its stream's
// head can be written again in exactly its bits), the archive is patched
// where it lies under a journal (see PatchInPlace): it keeps its identity,
// size and hard links, and needs no free space; only its records and each
// changed map's head are read, and the new head is checked to decode to the
// old content with the byte changed. Otherwise the whole archive is
// checked first; the new one is written beside the old one (past a symbolic
// link, beside the file it names), given what the old one is (see
// ReplacementFile), read back and checked, flushed and renamed over it. A
// journal that an earlier run left beside the archive is taken up first
// (see RecoverIfInterrupted). An archive in which nothing changes
// is not written at all, and a dry run goes as far as making the new file
// and giving it the old one's owner and attributes, and removes it again,
// so that it meets every refusal the real run would. On any failure the
// archive stays byte for byte as it was, and so does an archive that another
// program writes to while it is rewritten. An archive that cannot be opened
// for writing only because writing is refused is looked at read-only, as a
// map file is.
//
// A map entry that cannot be changed (encrypted, neither stored nor
// deflated, damaged in its first bytes or, read whole, not of its size or
// CRC-32) is left exactly as it is and told in its MapEntryResult; the other
// maps are changed all the same.
//
// Throws ArchiveError for an archive that is not valid as a whole (its
// records unreadable or disagreeing) or is a file whose owner, links or
// attributes a rewrite could not keep, and FileError for a failing file
// call.
//
// What a change tells its caller while it runs; each is optional.
struct ArchiveCallbacks {
  // Now and then: how many bytes of the new archive are written, and how
  // many the old one has.
  std::function<void(std::uint64_t written, std::uint64_t total)> progress;
  // Once the new archive has taken the old one's place, with what was
  // done: a signal that would end the run waits until this returns, so that
  // a run cut off then still tells what it did.
  std::function<void(const ArchiveReport& report)> replaced;
  // A temporary file that an earlier run left beside the archive, and that
  // was removed to make room.
  std::function<void(const std::filesystem::path& leftover)> leftover_removed;
  // The journal of a patch in place that an earlier run left cut off:
  // the archive was put back as it was before that patch (`rolled_back`),
  // or the journal, never whole, was removed.
  std::function<void(const std::filesystem::path& journal, bool rolled_back)> journal_taken_up;
};

ArchiveReport ChangeArchiveMaps(const os::FileLocation& archive, VersionChange change, ChangeMode mode,
                                const ArchiveCallbacks& callbacks = {});

struct MapEntryHeader {
  std::string name;
  bsp::MapHeader header;
  std::string unreadable;  // why the map cannot be read (encrypted, another method, damaged); empty when it can
};

struct ArchiveHeaders {
  std::vector<MapEntryHeader> maps;  // in central directory order
  // Bytes that are not the archive's, kept as they are by a change: in
  // front of it (a self-extracting program, or another archive joined
  // before it), which its offsets do not count, and behind its end record.
  std::uint64_t bytes_in_front = 0;
  std::uint64_t bytes_behind = 0;
  // The journal of a patch of the archive that was cut off, when one lies
  // beside it: the maps are then told as that run left them, and the next
  // change of the archive puts it back first.
  std::optional<std::filesystem::path> journal;
};

// How much of each map ReadArchiveMapHeaders reads: its header alone, or
// its whole content too, against the CRC-32 and size the archive records
// for it, which finds a map damaged past its first bytes.
enum class MapReading { Header, Whole };

// The header of every map entry, read without opening the archive for
// writing; a map that `reading` Whole finds damaged is told as unreadable,
// with its reason. Throws ArchiveError for an archive that is not valid.
ArchiveHeaders ReadArchiveMapHeaders(const os::FileLocation& archive, MapReading reading = MapReading::Header);

}  // namespace zarnik::upgrade
