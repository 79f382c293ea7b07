#pragma once

// Small map packs for the tests of the programs that upgrade them: a zip
// archive written here, each entry stored or deflated by zlib.

#include <string>
#include <vector>

namespace zarnik::test {

struct PackEntry {
  std::string name;
  std::string content;
  bool deflated = true;
  // The CRC-32 in the headers off by one, as in a pack damaged on its way:
  // a map that an upgrade leaves as it is and names.
  bool wrong_crc = false;
};

std::string PackBytes(const std::vector<PackEntry>& entries);

}  // namespace zarnik::test
