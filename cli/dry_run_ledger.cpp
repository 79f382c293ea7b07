#include "cli/dry_run_ledger.h"

namespace zarnik::cli {

bool DryRunLedger::SeenBefore(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return false;
  const auto [first, last] = noted_.equal_range(size);
  for (auto it = first; it != last; ++it) {
    if (std::filesystem::equivalent(path, it->second, error)) return true;
  }
  noted_.emplace(size, path);
  return false;
}

}  // namespace zarnik::cli
