#pragma once

// The steps of an in-place patch and of its undoing that are the same on
// every platform (patched_in_place.h), and the words they fail with.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform_file.h"
#include "engine/zip/archive_error.h"
#include "patch_journal.h"

namespace zarnik::patch_steps {

// The regions in ascending order of offset. Throws std::invalid_argument
// where one is empty, differs in length before and after, or overlaps
// another.
std::vector<PatchRegion> InOrder(std::vector<PatchRegion> regions);

// Throws ArchiveError, having written nothing, where a region of `file`
// does not hold its `before` bytes.
void RefuseUnlessBefore(platform::OpenFile& file, const std::vector<PatchRegion>& regions,
                        const std::filesystem::path& shown);

// Writes each region's `after` bytes, or with `undo` its `before` bytes.
void WriteRegions(platform::OpenFile& file, const std::vector<PatchRegion>& regions, bool undo);

// The journal's name beside the file it is of: a dot name, which listings
// and globs pass over, and short whatever the length of the file's name.
std::string JournalName(const PatchedFile& file);

// The failures that name the journal.
zip::ArchiveError Unchangeable(const std::filesystem::path& shown, const std::string& kind);
zip::ArchiveError TooBig(const std::filesystem::path& shown);
zip::ArchiveError Taken(const std::filesystem::path& shown, const std::string& journal, const std::string& what);
zip::ArchiveError Unrecovered(const std::filesystem::path& shown, const std::string& journal);
zip::ArchiveError CannotMake(const std::filesystem::path& shown, const std::string& reason);
zip::ArchiveError CannotWrite(const std::filesystem::path& shown, const std::string& journal,
                              const std::string& reason);
zip::ArchiveError MovedWhileMade(const std::filesystem::path& shown, const std::string& journal);
zip::ArchiveError CannotRead(const std::filesystem::path& shown, const std::string& journal, const std::string& reason);
zip::ArchiveError MovedWhileRead(const std::filesystem::path& shown, const std::string& journal);
zip::ArchiveError AnotherFilesJournal(const std::filesystem::path& shown, const std::string& journal);
zip::ArchiveError CannotRemove(const std::filesystem::path& shown, const std::string& journal,
                               const std::string& reason, bool restored);
zip::ArchiveError FolderMoved(const std::filesystem::path& shown);

}  // namespace zarnik::patch_steps
