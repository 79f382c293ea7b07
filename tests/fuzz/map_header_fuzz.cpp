// Feeds arbitrary bytes to the map-header reader of --info, as the head of
// a file whose size the input's first bytes choose, and to the decision of
// upgrade and revert built on it: what the header says the upgrade and a
// revert after it will do is what they decide.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/map_header.h"
#include "engine/signature.h"
#include "engine/upgrade_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
  const std::span<const char> head = bytes.first(std::min(size, zarnik::kMapHeadSize));
  // Sizes around the head's own, as a truncated or a longer file has.
  std::uint64_t file_size = size;
  if (size > zarnik::kMapHeadSize) file_size = size + (static_cast<std::uint64_t>(data[size - 1]) << (data[0] % 40));
  const zarnik::MapHeader header = zarnik::ParseMapHeader(head, file_size);
  if (header.lump_count < 0 || header.lump_count > 19) __builtin_trap();
  const bool upgrade_changes =
      zarnik::ExamineMap(head, file_size, zarnik::VersionChange::Upgrade) == zarnik::ChangeResult::Changed;
  if (header.upgradable != upgrade_changes) __builtin_trap();
  zarnik::ExamineMap(head, file_size, zarnik::VersionChange::Revert);
  if (upgrade_changes) {
    std::string upgraded(head.data(), head.size());
    upgraded[zarnik::kVersionOffset] = zarnik::NewSignature[zarnik::kVersionOffset];
    const bool reverts =
        zarnik::ExamineMap(upgraded, file_size, zarnik::VersionChange::Revert) == zarnik::ChangeResult::Changed;
    if (header.upgrade_is_revertible != reverts) __builtin_trap();
  }
  return 0;
}
