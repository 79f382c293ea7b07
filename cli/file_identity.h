#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace zarnik::cli {

// What tells one file from another whatever the path that names it: the
// device (on Windows the volume) and the file's number on it.
struct FileIdentity {
  std::uint64_t device;
  std::uint64_t file;
  auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file `path` names, past symbolic links; none when it
// cannot be looked up.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

}  // namespace zarnik::cli
