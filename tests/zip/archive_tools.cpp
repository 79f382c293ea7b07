/*
 * Makes archives with outside programs, has other programs judge a rewritten one, and looks into
 * the folders where tests run. MakeArchive throws when its script fails, so a test never goes on
 * with a half-made archive. OtherToolsOnRewritten instead gathers complaints into one string,
 * which lets a test compare it with "" and show everything at once. The functions share no state
 * beyond the interpreter's path.
 */
#include "zip/archive_tools.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zarnik::test {
namespace fs = std::filesystem;

namespace {
// Debian's own Python, not whatever a user's PATH puts first.
constexpr const char* kPython = "/usr/bin/python3";
}  // namespace

void MakeArchive(const std::string& kind, const fs::path& archive) {
  const ProcessResult made = RunProcess({kPython, ZARNIK_MAKE_ARCHIVE, kind, archive});
  if (made.exit_status != 0) throw std::runtime_error("make_archive.py " + kind + " failed: " + made.err);
}

std::string OtherToolsOnRewritten(const fs::path& before, const fs::path& after, const std::string& change,
                                  const std::vector<std::string>& changed) {
  std::vector<std::string> check{kPython, ZARNIK_CHECK_ARCHIVE, before, after, change};
  check.insert(check.end(), changed.begin(), changed.end());
  const ProcessResult zipfile = RunProcess(check);
  std::string said = zipfile.out + zipfile.err;
  // A script that fails silently must still leave text here, because an empty result means that
  // nothing is wrong.
  if (zipfile.exit_status != 0 && said.empty()) said = "check_archive.py failed\n";
  // Each reads every entry and checks its CRC-32, and must find the
  // rewritten archive as it finds the original (unzip warns of bytes in
  // front of a pack with status 1, for one).
  const std::vector<std::vector<std::string>> testers{
      {"unzip", "-tqq"}, {"7z", "t", "-bd", "-bso0"}, {"bsdtar", "-xOf"}};
  // Each tester is copied, so the archive's path can be appended and then swapped without changing
  // the list.
  for (std::vector<std::string> tester : testers) {
    tester.push_back(before);
    const int was = RunProcess(tester).exit_status;
    tester.back() = after;
    const ProcessResult tested = RunProcess(tester);
    // Only a new kind of failure counts: status 1 before and after passes, while 0 before and 1
    // after is reported.
    if (tested.exit_status != 0 && tested.exit_status != was) {
      said += tester[0] + ": status " + std::to_string(tested.exit_status) + ": " + tested.err;
    }
  }
  return said;
}

std::string Filled(std::string text, const fs::path& archive) {
  const std::string placeholder = "{a}";
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
    text.replace(at, placeholder.size(), archive.string());
  }
  return text;
}

std::vector<std::string> FolderListing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory iterator promises no order, and tests compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

fs::path TemporaryIn(const fs::path& folder) {
  for (const std::string& name : FolderListing(folder)) {
    if (name.starts_with(".zarnik-")) return folder / name;
  }
  return {};
}

}  // namespace zarnik::test
