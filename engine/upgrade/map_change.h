#pragma once

// The one way a map's version changes, for a map file and for the maps
// inside an archive alike: the open for writing, the read-only look when
// writing is refused, the lock, the decision from the header and the byte
// that is written.

#include <filesystem>

#include "engine/os/platform_file.h"
#include "engine/upgrade/upgrade_file.h"

namespace zarnik::upgrade {

// What a change does to one file.
class MapChangeSubject {
 public:
  virtual ~MapChangeSubject() = default;
  // Looks at the file (read-only, or open for writing and locked); returns
  // whether anything in it changes.
  virtual bool Examine(os::OpenFile& file) = 0;
  // Makes the change Examine found, or in a dry run goes as far as it can
  // without writing it; closes the file.
  virtual void Apply(os::OpenFile& file, ChangeMode mode) = 0;
};

enum class WhenRefused {
  Look,  // writing refused: look read-only, and fail only when something would change
  Fail,
};

// Opens the file at `location` for writing and locks it, then hands it to
// `subject`. A file renamed into the path's place while this run waited for the lock (a
// rewritten archive) is opened afresh.
void ChangeLockedFile(const os::FileLocation& location, ChangeMode mode, WhenRefused refused,
                      MapChangeSubject& subject);

// The byte at kVersionOffset of a map that `change` has been made to.
char VersionByteAfter(VersionChange change);

}  // namespace zarnik::upgrade
