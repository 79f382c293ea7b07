#pragma once

#include <set>

#include "file_identity.h"

namespace zarnik::cli {

// The files a dry run would have changed, so that a file named again (as
// q.bsp and ./q.bsp, or through a link) is told as the real run would find
// it: already changed.
class DryRunLedger {
 public:
  // True when `path` names a file noted before; notes it otherwise.
  bool SeenBefore(const std::filesystem::path& path);

 private:
  // By identity, looked up once per file, so that a run over many files
  // does not compare each with all before it.
  std::set<FileIdentity> noted_;
};

}  // namespace zarnik::cli
