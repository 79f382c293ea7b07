/*
 * Tells files apart by identity; one whose lookup fails counts as unseen.
 */
#include "dry_run_ledger.h"

namespace zarnik::cli {

bool DryRunLedger::SeenBefore(const std::filesystem::path& path) {
  const std::optional<FileIdentity> identity = IdentityOf(path);
  return identity && !noted_.insert(*identity).second;
}

}  // namespace zarnik::cli
