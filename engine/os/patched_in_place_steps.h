#pragma once

// The steps of an in-place patch and of its undoing that are the same on
// every platform (patched_in_place.h), and the words they fail with.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/os/patch_journal.h"
#include "engine/os/platform_file.h"
#include "engine/os/replace_error.h"

namespace zarnik::os::patch_steps {

// The regions in ascending order of offset. Throws std::invalid_argument
// where one is empty, differs in length before and after, or overlaps
// another.
std::vector<PatchRegion> InOrder(std::vector<PatchRegion> regions);

// Throws ReplaceError, having written nothing, where a region of `file`
// does not hold its `before` bytes.
void RefuseUnlessBefore(OpenFile& file, const std::vector<PatchRegion>& regions, const std::filesystem::path& shown);

// Writes each region's `after` bytes, or with `undo` its `before` bytes.
void WriteRegions(OpenFile& file, const std::vector<PatchRegion>& regions, bool undo);

// The journal's name beside the file it is of: a dot name, which listings
// and globs pass over, and short whatever the length of the file's name.
std::string JournalName(const PatchedFile& file);

// The failures that name the journal.
ReplaceError Unchangeable(const std::filesystem::path& shown, const std::string& kind);
ReplaceError TooBig(const std::filesystem::path& shown);
ReplaceError Taken(const std::filesystem::path& shown, const std::string& journal, const std::string& what);
ReplaceError Unrecovered(const std::filesystem::path& shown, const std::string& journal);
ReplaceError CannotMake(const std::filesystem::path& shown, const std::string& reason);
ReplaceError CannotWrite(const std::filesystem::path& shown, const std::string& journal, const std::string& reason);
ReplaceError MovedWhileMade(const std::filesystem::path& shown, const std::string& journal);
ReplaceError CannotRead(const std::filesystem::path& shown, const std::string& journal, const std::string& reason);
ReplaceError MovedWhileRead(const std::filesystem::path& shown, const std::string& journal);
ReplaceError AnotherFilesJournal(const std::filesystem::path& shown, const std::string& journal);
ReplaceError CannotRemove(const std::filesystem::path& shown, const std::string& journal, const std::string& reason,
                          bool restored);
ReplaceError FolderMoved(const std::filesystem::path& shown);

}  // namespace zarnik::os::patch_steps
