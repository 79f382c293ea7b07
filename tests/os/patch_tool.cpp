// A file patched in place, or taken up after a patch that was cut off, by a
// process of its own, so that a test can stop it at any step (the fault
// library's ZARNIK_STOP_AT) and end it there as a crash would.
//
//   patch_tool patch FILE OFFSET:BEFORE:AFTER...
//   patch_tool recover FILE
//
// The file is opened for writing and locked as an upgrade does. What
// recovery did is said on standard output; a failure on standard error,
// with status 1.

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "engine/os/patched_in_place.h"
#include "engine/os/platform_file.h"

namespace {

using namespace zarnik;
using namespace zarnik::os;

PatchRegion RegionOf(const std::string& text) {
  const std::size_t first = text.find(':');
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string::npos) throw std::invalid_argument("not OFFSET:BEFORE:AFTER: " + text);
  return {std::stoull(text.substr(0, first)), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() < 2 || (args[0] != "patch" && args[0] != "recover")) {
      std::cerr << "usage: patch_tool patch FILE OFFSET:BEFORE:AFTER... | recover FILE\n";
      return 2;
    }
    os::OpenFile file(os::FileLocation(args[1]), os::FileAccess::ReadWrite);
    file.LockExclusive();
    if (args[0] == "recover") {
      if (const auto found = RecoverIfInterrupted(args[1], file)) {
        std::cout << (found->kind == JournalFound::Kind::RolledBack ? "restored " + args[1]
                                                                    : "removed " + found->journal.string())
                  << "\n";
      }
      return 0;
    }
    std::vector<PatchRegion> regions;
    for (std::size_t i = 2; i < args.size(); ++i) regions.push_back(RegionOf(args[i]));
    PatchInPlace(args[1], file, std::move(regions));
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "patch_tool: " << error.what() << "\n";
    return 1;
  }
}
