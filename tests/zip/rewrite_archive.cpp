// Runs the archive rewrite on one archive in a process of its own, so that
// the tests can preload the fault-injection library into it.
//
//   rewrite_archive [--revert] [--dry-run] ARCHIVE
//
// Prints one line per map entry and whether the archive was rewritten; a
// failure is printed as "error: WHAT" with exit status 1.

#include <exception>
#include <iostream>
#include <string_view>

#include "engine/zip/map_archive.h"

namespace {

const char* Describe(zarnik::MapSignature found) {
  switch (found) {
    case zarnik::MapSignature::Version46: return "version 46";
    case zarnik::MapSignature::Version47: return "version 47";
    case zarnik::MapSignature::Other: break;
  }
  return "not a map";
}

int Run(int argc, char** argv) {
  using namespace zarnik::zip;
  MapChange change = MapChange::Upgrade;
  bool dry_run = false;
  const char* archive = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--revert") {
      change = MapChange::Revert;
    } else if (arg == "--dry-run") {
      dry_run = true;
    } else {
      archive = argv[i];
    }
  }
  if (archive == nullptr) {
    std::cerr << "usage: rewrite_archive [--revert] [--dry-run] ARCHIVE\n";
    return 2;
  }
  const ArchiveReport report = dry_run ? InspectMapArchive(archive) : RewriteMapArchive(archive, change);
  for (const MapEntry& map : report.maps) std::cout << map.name << ": " << Describe(map.found) << '\n';
  std::cout << (report.rewritten ? "rewritten\n" : "not rewritten\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cout << "error: " << error.what() << '\n';
    return 1;
  }
}
