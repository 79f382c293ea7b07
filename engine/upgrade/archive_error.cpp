/*
 * Joins path, entry and reason into one message while keeping each readable by itself.
 */
#include "engine/upgrade/archive_error.h"

#include <utility>

#include "engine/os/path_text.h"

namespace zarnik::upgrade {
namespace {

std::string Describe(const std::filesystem::path& path, const std::string& entry, const std::string& reason) {
  return os::PathText(path) + ": " + (entry.empty() ? "" : entry + ": ") + reason;
}

}  // namespace

// The base is initialised before the members, so Describe reads all three arguments before they
// are moved from.
ArchiveError::ArchiveError(std::filesystem::path path, std::string entry, std::string reason)
    : std::runtime_error(Describe(path, entry, reason)),
      path_(std::move(path)),
      entry_(std::move(entry)),
      reason_(std::move(reason)) {}

}  // namespace zarnik::upgrade
