#pragma once

// A file changed where it lies, in a few regions, so that it keeps its
// identity, size, owner, rights, attributes and hard links, and needs no
// free space for a second copy; kept safe against a crash or a power cut in
// the middle by a journal beside it (patch_journal.h). The journal is a
// hidden file in the folder that holds the file, named by the file's
// number (".zarnik-journal-" and its inode or file ID in hexadecimal), so
// that its name fits whatever the length of the file's own.
//
// Both calls take the file open for reading and writing, and exclusively
// locked (OpenFile::LockExclusive) for as long as they run, by
// the path `target` it was opened by, which errors name. The folder is
// found as a rewrite finds it (see ReplacementFile): past a symbolic link,
// opened once and checked to hold the open file. The journal is made only
// where nothing was (never through a link), used through the one
// descriptor or handle it was made or read with, and removed only while
// its name still names it.

#include <filesystem>
#include <optional>
#include <vector>

#include "engine/os/patch_journal.h"
#include "engine/os/platform_file.h"

namespace zarnik::os {

// Writes each region's `after` bytes over its `before` bytes. First checks
// that every region's bytes are its `before` bytes, and refuses, with
// nothing made or written, where one is not. Then makes the journal, which
// is flushed with its folder before the first byte of the file is written;
// writes the regions and flushes the file; and removes the journal, which
// is flushed with its folder again. From the first write of the file until
// the journal is gone, SIGINT, SIGTERM and SIGHUP (on Windows the console's
// Ctrl+C, Ctrl+Break and closing) wait, and before it a journal just made
// is removed by them. Where a write or flush of the file fails, the
// journal stays, and the next run's RecoverIfInterrupted puts the file back.
//
// Throws std::invalid_argument for regions that overlap, are empty or
// differ in length before and after; ReplaceError when a region's bytes are
// not its `before` bytes, the file or its folder was moved or swapped, the
// folder is append-only or immutable, or the journal's name is taken or it
// cannot be made, written or flushed; and FileError for a failing call on
// the file itself.
void PatchInPlace(const std::filesystem::path& target, OpenFile& file, std::vector<PatchRegion> regions);

// What RecoverIfInterrupted found beside a file and did.
struct JournalFound {
  enum class Kind {
    // A whole journal of this file: its regions were written back from it,
    // since the run that made it was cut off before it removed it, and the
    // journal was removed.
    RolledBack,
    // A journal that was not whole: the run that made it was cut off
    // before it was flushed, so before the file was written. Removed.
    TornRemoved,
  };
  Kind kind;
  std::filesystem::path journal;  // its path, beside `target` as named
};

// Puts the file back as it was where a journal beside it shows that a
// patch of it was cut off: to be called before anything of the file is
// read by a run that is to change or examine it. Each region's `before`
// bytes are written back whatever is there now (a torn write may have left
// a part of `after`), the file flushed, and the journal removed and its
// folder flushed. Nothing when there is no journal.
//
// Throws ReplaceError, with the file and the journal left as they are,
// when the journal is whole but is another file's (of another device,
// number or size); when what lies under its name is not a journal this
// program may have left (a link, a folder, a file with other names or of
// another user); when the file or its folder was moved or swapped; and
// FileError for a failing call on the file.
std::optional<JournalFound> RecoverIfInterrupted(const std::filesystem::path& target, OpenFile& file);

// The path of whatever lies under the name of the file's journal beside it,
// looked at without following it; nothing when nothing does, or when its
// folder cannot be looked in. For a run that only reads the file, which
// then reads it as a patch that was cut off may have left it, and which
// needs no more of the folder than the file's name.
std::optional<std::filesystem::path> JournalBeside(const std::filesystem::path& target, OpenFile& file);

}  // namespace zarnik::os
