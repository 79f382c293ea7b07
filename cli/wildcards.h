#pragma once

#include <filesystem>
#include <vector>

#include "map_targets.h"

namespace zarnik::cli {

// The PATHs of the command line as the files they name. On Windows, where
// neither cmd nor PowerShell expands wildcards for a program and no file
// name can hold them, a * or ? in a PATH's last part stands for the names
// in its folder that match, any case, in name order ("*.*" also matches a
// name without a dot, as it always has there); every match stays inside
// that folder, and since the command line is parsed first, a match whose
// name begins with '-' is a file, not an option. A pattern that matches
// nothing, or whose folder cannot be read, is a target that fails with the
// system's reason. Elsewhere the shell has expanded them and every PATH is
// taken as it is.
std::vector<MapTarget> ExpandWildcards(const std::vector<std::filesystem::path>& paths);

}  // namespace zarnik::cli
