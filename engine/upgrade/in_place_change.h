#pragma once

// A pack changed where it lies, when each map to change keeps the exact
// length of its data: only the bytes of its data that differ and its
// CRC-32 in the records that hold it are written, and nothing else of the
// pack is read but its records and each changed map's head.

#include <optional>
#include <vector>

#include "archive_rewrite.h"
#include "engine/os/patch_journal.h"
#include "engine/os/platform_file.h"
#include "engine/zip/archive_reader.h"

namespace zarnik::upgrade {

// The regions that make `changes` to the pack open as `file`; nothing when
// a deflated map's stream cannot keep its length (SplicedStream::exact),
// and the pack is then written anew. A stored map's changed byte is read
// alone, and a deflated map's stream only as far as its new head reaches,
// so that a map damaged further on stays exactly as damaged, and as
// detectable, as it was. Each deflated map's splice is kept in `known`, for
// the rewrite to use when it comes to that. Throws zip::FormatError naming
// the map when what is read is damaged.
std::optional<std::vector<os::PatchRegion>> InPlaceChanges(os::OpenFile& file, const zip::ArchiveContents& contents,
                                                           const std::vector<EntryChange>& changes,
                                                           KnownSplices& known);

}  // namespace zarnik::upgrade
