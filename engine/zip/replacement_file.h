#pragma once

// A new version of a file, written beside it under a temporary name and put
// in its place in one step, so that the file is at every moment either
// wholly the old or wholly the new one.

#include <filesystem>
#include <optional>

#include "engine/platform_file.h"

namespace zarnik {

class ReplacementFile {
 public:
  // Creates the temporary file in the target's folder, with the target's
  // permission bits.
  explicit ReplacementFile(std::filesystem::path target);
  // Removes the temporary file unless it has replaced the target.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  platform::OpenFile& file() { return *file_; }

  // Flushes and closes the new file, renames it over the target and flushes
  // the folder, so that the rename itself is on stable storage. `original`,
  // the target held open (and locked) while its replacement was made, is
  // closed at the point the platform allows: after the rename on POSIX,
  // before it on Windows, which cannot replace a file that is open.
  void Replace(platform::OpenFile& original);

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::optional<platform::OpenFile> file_;
  bool replaced_ = false;
};

}  // namespace zarnik
