#pragma once

#include <cstdint>
#include <filesystem>
#include <map>

namespace zarnik::cli {

// The files a dry run would have changed, so that a file named again (as
// q.bsp and ./q.bsp, or through a link) is told as the real run would find
// it: already changed.
class DryRunLedger {
 public:
  // True when `path` names a file noted before; notes it otherwise.
  bool SeenBefore(const std::filesystem::path& path);

 private:
  // By size, so that only files of the same size are compared.
  std::multimap<std::uintmax_t, std::filesystem::path> noted_;
};

}  // namespace zarnik::cli
