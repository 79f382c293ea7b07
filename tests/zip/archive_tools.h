#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/processes.h"

namespace zarnik::test {

// Builds an archive of the named kind with Python's zipfile, Info-ZIP's zip
// or 7-Zip (see make_archive.py).
void MakeArchive(const std::string& kind, const std::filesystem::path& archive);

// What tools written elsewhere say of a rewritten archive: "" when
// Python's zipfile (check_archive.py), `unzip -t`, `7z t` and bsdtar find
// nothing wrong.
std::string OtherToolsOnRewritten(const std::filesystem::path& before, const std::filesystem::path& after,
                                  const std::string& change, const std::vector<std::string>& changed);

// `text` with each "{a}" replaced by the archive's path, for the expected
// output of a table of cases.
std::string Filled(std::string text, const std::filesystem::path& archive);

// The names in a folder, sorted.
std::vector<std::string> FolderListing(const std::filesystem::path& folder);

// The temporary file a rewrite makes beside the archive in `folder`, or an
// empty path when there is none.
std::filesystem::path TemporaryIn(const std::filesystem::path& folder);

}  // namespace zarnik::test
