#pragma once

// What a run that patches a file in place leaves beside it: the journal's
// name and the file's identity as the journal records them, and the whole
// journal of a patch cut off after its last write.

#include <filesystem>
#include <string>

#include "engine/os/patch_journal.h"

namespace zarnik::test {

// On POSIX the file's device and inode; on Windows its volume's serial
// number and 128-bit file ID; and its size.
os::PatchedFile IdentityOf(const std::filesystem::path& file);

// ".zarnik-journal-" and the file's number in hexadecimal.
std::string JournalNameOf(const std::filesystem::path& file);

// The journal of a patch that made `file` what it is now from `before`
// (of the same size): one region for each run of bytes that differ.
std::string JournalOfChange(const std::filesystem::path& file, const std::string& before);

}  // namespace zarnik::test
