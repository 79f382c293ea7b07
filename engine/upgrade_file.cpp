#include "engine/upgrade_file.h"

#include <array>

#include "engine/platform_file.h"

namespace zarnik {
namespace {

using platform::FileAccess;
using platform::OpenFile;

MapSignature ReadSignature(OpenFile& file) {
  std::array<char, kSignatureSize> head{};
  const std::size_t length = file.ReadAt(head, 0);
  return ClassifySignature({head.data(), length});
}

}  // namespace

UpgradeReport UpgradeMapFile(const std::filesystem::path& path) {
  OpenFile file(path, FileAccess::ReadWrite);
  file.LockExclusive();
  const MapSignature found = ReadSignature(file);
  if (found == MapSignature::Version46) {
    file.WriteAt(NewSignature.substr(kVersionOffset, 1), kVersionOffset);
    file.Flush();
  }
  file.Close();
  return {found == MapSignature::Version46 ? UpgradeOutcome::Upgraded : UpgradeOutcome::Unchanged, found};
}

UpgradeOutcome UpgradeFile(const std::filesystem::path& path) { return UpgradeMapFile(path).outcome; }

MapSignature ReadMapSignature(const std::filesystem::path& path) {
  OpenFile file(path, FileAccess::ReadOnly);
  const MapSignature found = ReadSignature(file);
  file.Close();
  return found;
}

}  // namespace zarnik
