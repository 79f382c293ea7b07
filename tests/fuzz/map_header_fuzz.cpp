// Feeds arbitrary bytes to the map-header reader of --info, as the head of
// a file whose size the input's first bytes choose, and to the decision of
// upgrade and revert built on it: what the header says the upgrade and a
// revert after it will do is what they decide.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/bsp/map_header.h"
#include "engine/bsp/signature.h"
#include "engine/upgrade/upgrade_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
  const std::span<const char> head = bytes.first(std::min(size, zarnik::bsp::kMapHeadSize));
  // Sizes around the head's own, as a truncated or a longer file has.
  std::uint64_t file_size = size;
  if (size > zarnik::bsp::kMapHeadSize)
    file_size = size + (static_cast<std::uint64_t>(data[size - 1]) << (data[0] % 40));
  const zarnik::bsp::MapHeader header = zarnik::bsp::ParseMapHeader(head, file_size);
  if (header.lump_count < 0 || header.lump_count > 19) __builtin_trap();
  const bool upgrade_changes = zarnik::upgrade::ExamineMap(head, file_size, zarnik::upgrade::VersionChange::Upgrade) ==
                               zarnik::upgrade::ChangeResult::Changed;
  if (header.upgradable != upgrade_changes) __builtin_trap();
  zarnik::upgrade::ExamineMap(head, file_size, zarnik::upgrade::VersionChange::Revert);
  if (upgrade_changes) {
    std::string upgraded(head.data(), head.size());
    upgraded[zarnik::bsp::kVersionOffset] = zarnik::bsp::NewSignature[zarnik::bsp::kVersionOffset];
    const bool reverts = zarnik::upgrade::ExamineMap(upgraded, file_size, zarnik::upgrade::VersionChange::Revert) ==
                         zarnik::upgrade::ChangeResult::Changed;
    if (header.upgrade_is_revertible != reverts) __builtin_trap();
  }
  return 0;
}
