#pragma once

// What a file rewritten through a new one keeps of the file it replaces, on
// POSIX systems: owner and group, mode (the setuid, setgid and sticky bits
// too), ACLs, extended attributes of every namespace this user can read,
// and the file attributes that chattr sets. Each step takes the two open
// descriptors and throws ReplaceError naming `shown` and what cannot be
// kept.

#include <filesystem>

namespace zarnik::os {

// Before anything is written: the owner and group first (a change of owner
// drops setuid bits and capabilities, so those come after it), then the
// file attributes, some of which only an empty file takes.
void KeepOwnerAndFileAttributes(int original, int copy, const std::filesystem::path& shown);

// Before anything is written, to find out that they can be kept, and again
// once the data is written, which drops setuid bits and file capabilities.
void KeepModeAndExtendedAttributes(int original, int copy, const std::filesystem::path& shown);

}  // namespace zarnik::os
