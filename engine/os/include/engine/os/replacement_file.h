#pragma once

// A new version of a file, written beside it under a temporary name and put
// in its place in one step, so that the file is at every moment either
// wholly the old or wholly the new one. The new file is what the old one
// was: its owner and group, mode, ACLs, extended attributes and file
// attributes; where one of them cannot be kept, nothing is written.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/os/platform_file.h"
#include "engine/os/removed_on_signal.h"
#include "engine/os/replace_error.h"
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace zarnik::os {

// Told of a file that an earlier run left under the temporary name, and
// that was removed to make room.
using LeftoverRemoved = std::function<void(const std::filesystem::path& leftover)>;

class ReplacementFile {
 public:
  // Creates the temporary file in the folder of the file that `original`
  // (opened and locked through `target`) is, past symbolic links, and gives
  // it everything of that file's that is to be kept. The folder is opened
  // once and must hold `original` under its name; the new file is made
  // there (never through a link) and is used through the one descriptor or
  // handle it was made with, until it is renamed. Throws ReplaceError when
  // the file has more than one name (hard links, which a rename would
  // part), something of it cannot be kept (an owner or group this user
  // cannot give, an attribute the new file cannot take), the folder takes no
  // new file or cannot have one renamed in, the folder or the file was moved
  // or swapped, or the temporary name is taken by what is no leftover of
  // this program; and FileError for a failing file call.
  ReplacementFile(const std::filesystem::path& target, os::OpenFile& original, const LeftoverRemoved& removed = {});
  // Removes the temporary file unless it has replaced the target.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  os::OpenFile& file() { return *file_; }
  const std::filesystem::path& temporary() const { return temporary_; }

  // Gives the new file what writing took away again (a write drops the
  // setuid bits and file capabilities), flushes it and renames it over the
  // target (on Windows with ReplaceFileW, which keeps the old file's ACL,
  // attributes, streams and creation time) and, on POSIX, flushes the
  // folder, so that the rename itself is on stable storage. Throws
  // ReplaceError, and leaves the target as it is, when `original` no longer
  // has the stamp `when_read` it had when its reading began (another program
  // wrote to it meanwhile) or the temporary name no longer names the new
  // file; and when after the rename the target's name does not name it.
  // `original` is closed at the point the platform allows: after the rename
  // on POSIX, before it on Windows, which cannot replace a file that is open.
  // From the rename until this is destroyed, SIGINT, SIGTERM and SIGHUP
  // (on Windows the console's Ctrl+C, Ctrl+Break and closing) wait, so that
  // the caller can tell what was done before one ends the run.
  void Replace(os::OpenFile& original, const os::FileStamp& when_read);

 private:
  // Removes the temporary file unless it has replaced the target, and lets
  // go of the folder.
  void Abandon();

  std::filesystem::path shown_;  // the target as named, for errors
  std::filesystem::path temporary_;
#ifndef _WIN32
  // The target's folder, which the names are taken relative to, so that a
  // folder deeper than PATH_MAX is no different.
  int folder_ = -1;
  std::string target_name_;
  std::string temporary_name_;
  // The new file as it was made, by which its name is checked.
  std::optional<struct stat> made_;
#else
  std::filesystem::path target_;  // the file itself, links followed
#endif
  std::optional<os::OpenFile> file_;
  std::optional<RemovedOnSignal> removal_;
  bool replaced_ = false;
};

}  // namespace zarnik::os
