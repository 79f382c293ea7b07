/*
 * Works a patch's journal out from its outcome, by comparing the file as it is now with its
 * earlier bytes.
 */
#include "support/journal.h"

#include <stdexcept>
#include <vector>

#include "support/files.h"

namespace zarnik::test {

std::string JournalOfChange(const std::filesystem::path& file, const std::string& before) {
  const std::string after = ReadFile(file);
  if (after.size() != before.size()) throw std::invalid_argument("a patch keeps the file's size");
  os::PatchJournal journal{IdentityOf(file), {}};
  for (std::size_t at = 0; at < after.size();) {
    if (after[at] == before[at]) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < after.size() && after[end] != before[end]) ++end;
    // From "abcd" to "aXYd" this adds one region at 1, with "bc" before and "XY" after.
    journal.regions.push_back({at, before.substr(at, end - at), after.substr(at, end - at)});
    at = end;
  }
  return os::EncodeJournal(journal);
}

}  // namespace zarnik::test
