#pragma once

// A new version of a file, written beside it under a temporary name and put
// in its place in one step, so that the file is at every moment either
// wholly the old or wholly the new one. The new file is what the old one
// was: its owner and group, mode, ACLs, extended attributes and file
// attributes; where one of them cannot be kept, nothing is written.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform_file.h"
#ifndef _WIN32
#include "removed_on_signal.h"
#endif

namespace zarnik {

class ReplacementFile {
 public:
  // Creates the temporary file in the folder of the file that `original`
  // (opened and locked through `target`) is, past symbolic links, and gives
  // it everything of that file's that is to be kept. Throws ArchiveError
  // when the file has more than one name (hard links, which a rename would
  // part) or something of it cannot be kept (an owner or group this user
  // cannot give, an attribute the new file cannot take) or the folder
  // takes no new file, and FileError for a failing file call.
  ReplacementFile(const std::filesystem::path& target, platform::OpenFile& original);
  // Removes the temporary file unless it has replaced the target.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  platform::OpenFile& file() { return *file_; }
  const std::filesystem::path& temporary() const { return temporary_; }

  // Gives the new file what writing took away again (a write drops the
  // setuid bits and file capabilities), flushes and closes it, renames it
  // over the target (on Windows with ReplaceFileW, which keeps the old
  // file's ACL, attributes, streams and creation time) and, on POSIX,
  // flushes the folder, so that the rename itself is on stable storage. `original` is closed at the point the platform
  // allows: after the rename on POSIX, before it on Windows, which cannot replace a file that is open.
  void Replace(platform::OpenFile& original);

 private:
#ifndef _WIN32
  // Removes the temporary file unless it has replaced the target, and lets
  // go of the folder.
  void Abandon();
#endif

  std::filesystem::path shown_;   // the target as named, for errors
  std::filesystem::path target_;  // the file itself, links followed
  std::filesystem::path temporary_;
#ifndef _WIN32
  // The target's folder, which the names are taken relative to, so that a
  // folder deeper than PATH_MAX is no different.
  int folder_ = -1;
  std::string target_name_;
  std::string temporary_name_;
#endif
  std::optional<platform::OpenFile> file_;
#ifndef _WIN32
  std::optional<RemovedOnSignal> removal_;
#endif
  bool replaced_ = false;
};

}  // namespace zarnik
