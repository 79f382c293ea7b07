#pragma once

// What every file this program makes beside a file it changes (a rewrite's
// new version, an in-place patch's journal) is checked by: the folder that
// holds the file, opened once and checked to hold it, and what may be found
// under the name it makes there.

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace zarnik::os {

// Whether `name` in `folder` is, itself and not past a link, the file `file`.
bool NamesFile(int folder, const std::string& name, const struct stat& file);

// The folder that holds the file open as `file` under the name `target`
// ends in, or, when that name is a symbolic link, under the name of the file
// it leads to: so that a link stays a link and the file it names is the one
// changed. Opened once, for reading (so that it can be flushed), and checked
// to hold the very file that is open, so that a folder swapped for another
// (or for a link to one) after the file was opened is never written to.
// Sets `file_path` to the file's path, past the link. Throws ArchiveError
// when no folder holds the file so, and FileError for a failing call.
int FolderHolding(const std::filesystem::path& target, int file, const std::filesystem::path& shown,
                  std::filesystem::path& file_path);

// What keeps a name made in a folder from being removed or renamed: the
// folder's attributes append-only (chattr +a), which keeps every name it
// takes, and immutable (+i), which takes none.
enum class FolderAttribute { None, AppendOnly, Immutable };
FolderAttribute UnchangeableFolder(int folder);

// What `found`, under a name this program makes beside `file`, is when it
// is not what a run of this program leaves behind there (a regular file of
// one name, owned by this user or by the owner of `file`), or nothing when
// it is.
const char* NotALeftover(const struct stat& found, const struct stat& file);

}  // namespace zarnik::os
