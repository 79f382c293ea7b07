// A file patched in place on Windows, and its journal taken up by a later
// run: what a run cut off at each step leaves is made here by hand, since
// no process is stopped at a step under Wine.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/os/patch_journal.h"
#include "engine/os/patched_in_place.h"
#include "engine/os/platform_file.h"
#include "engine/os/replace_error.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/journal.h"

namespace zarnik::test {
namespace {

using namespace os;

namespace fs = std::filesystem;
using os::FileAccess;
using os::OpenFile;

const std::string kOriginal = "PK\x03\x04 head IBSP. of the first map, its tail; IBSP. the second, and its end.";
// Offsets count from the start of kOriginal, and both texts of a region are equally long, so
// patching shifts no bytes. The second IBSP. starts at 44, which puts its dot at 48 and the words
// after it at 50.
const std::vector<PatchRegion> kRegions{{10, "IBSP.", "IBSP/"}, {48, ".", "/"}, {50, "the second", "THE SECOND"}};

std::string Patched() {
  std::string patched = kOriginal;
  // This takes out as many bytes as it puts in, which is right only while a region's two texts
  // have the same length.
  for (const PatchRegion& region : kRegions) patched.replace(region.offset, region.after.size(), region.after);
  return patched;
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class WindowsInPlacePatch : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(folder_);
    WriteFile(file_, kOriginal);
  }

  void Patch() {
    OpenFile open(file_, FileAccess::ReadWrite);
    PatchInPlace(file_, open, kRegions);
    open.Close();
  }

  // Plays the next run: it opens the file for writing and hands back what RecoverIfInterrupted
  // reports, nullopt when there was nothing to take up. A refusal comes out as a ReplaceError.
  std::optional<JournalFound> Recover() {
    OpenFile open(file_, FileAccess::ReadWrite);
    auto found = RecoverIfInterrupted(file_, open);
    open.Close();
    return found;
  }

  // Members are built in this order and each path comes from the one before, so dir_ has to stay
  // first.
  const TempDir dir_;
  const fs::path folder_ = dir_ / "packs";
  const fs::path file_ = folder_ / "p.pk3";
};

TEST_F(WindowsInPlacePatch, ChangesOnlyItsRegionsKeepsTheFileAndLeavesNothingBeside) {
  const PatchedFile before = IdentityOf(file_);
  Patch();
  EXPECT_EQ(ReadFile(file_), Patched());
  // An equal identity shows that the file was written where it is, not exchanged for a new one.
  EXPECT_EQ(IdentityOf(file_), before);
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"p.pk3"});
  EXPECT_EQ(Recover(), std::nullopt);
  OpenFile reading(file_, FileAccess::ReadOnly);
  EXPECT_EQ(JournalBeside(file_, reading), std::nullopt);
}

struct LeftCase {
  std::string name;
  std::size_t journal_part;  // arrange: the bytes of the journal that reached the disk, of the whole (0 for all)...
  std::size_t written;       // ...and the regions that reached the file, the last one half
  bool another_size;         // ...in a journal made for the file at another size
  std::optional<JournalFound::Kind> found;  // check: what the next run finds; nothing for a refusal
};

std::ostream& operator<<(std::ostream& out, const LeftCase& c) { return out << c.name; }

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class LeftByACutOffRun : public WindowsInPlacePatch, public testing::WithParamInterface<LeftCase> {};

TEST_P(LeftByACutOffRun, IsTakenUpAndTheFileEndsAsItWas) {
  const LeftCase& c = GetParam();
  PatchJournal journal{IdentityOf(file_), kRegions};
  // One byte more is enough for the journal to stop describing this file.
  if (c.another_size) ++journal.file.size;
  std::string bytes = EncodeJournal(journal);
  // A part of 2 keeps the first half of the bytes; 0 must skip this line, as it would divide by
  // zero.
  if (c.journal_part != 0) bytes.resize(bytes.size() / c.journal_part);
  const fs::path journal_path = folder_ / JournalNameOf(file_);
  WriteFile(journal_path, bytes);
  {
    // What a run that only reads the file finds beside it.
    OpenFile reading(file_, FileAccess::ReadOnly);
    // Expected for the torn and the mismatched journal too, so a reader is told of the journal
    // whatever state its content is in.
    EXPECT_EQ(JournalBeside(file_, reading), journal_path);
  }
  // With written at 3, the first two regions go in whole and the last gets 10 / 2 = 5 bytes, "THE
  // S", which leaves "THE Second" in the file. With 0 the file stays untouched.
  for (std::size_t i = 0; i < c.written; ++i) {
    const std::string& after = kRegions[i].after;
    WriteFileAt(file_, kRegions[i].offset, i + 1 == c.written ? after.substr(0, after.size() / 2) : after);
  }
  // Taken before Recover, so that a refusal can be shown to change nothing.
  const std::string left = ReadFile(file_);
  if (!c.found) {
    EXPECT_THROW(Recover(), os::ReplaceError);
    EXPECT_EQ(ReadFile(file_), left);
    EXPECT_EQ(ReadFile(journal_path), bytes);
    return;
  }
  const std::optional<JournalFound> found = Recover();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->kind, *c.found);
  EXPECT_EQ(found->journal, journal_path);
  EXPECT_EQ(ReadFile(file_), kOriginal);
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"p.pk3"});
  // Patching once more shows that recovery left a file and a journal name that a new patch can
  // use.
  Patch();
  EXPECT_EQ(ReadFile(file_), Patched());
}

INSTANTIATE_TEST_SUITE_P(Cases, LeftByACutOffRun,
                         testing::ValuesIn(std::vector<LeftCase>{
                             {"JournalTorn", 2, 0, false, JournalFound::Kind::TornRemoved},
                             {"JournalWhole", 0, 0, false, JournalFound::Kind::RolledBack},
                             {"FirstRegionTorn", 0, 1, false, JournalFound::Kind::RolledBack},
                             {"LastRegionTorn", 0, 3, false, JournalFound::Kind::RolledBack},
                             {"AnotherSizesJournal", 0, 0, true, std::nullopt},
                         }),
                         CaseName{});

TEST_F(WindowsInPlacePatch, AFolderAtTheJournalsNameIsNeitherUsedNorRemoved) {
  const fs::path journal = folder_ / JournalNameOf(file_);
  fs::create_directory(journal);
  const std::string said = file_.string() + ": the name " + journal.filename().string() +
                           " beside it, which the journal of its patch takes, is taken by a folder that this program "
                           "did not leave; move it away and try again";
  // Recovery is tried first, then the patch. Both must fail with the same text, and the folder has
  // to outlast the first attempt for the second to meet it.
  for (const bool patch : {false, true}) {
    try {
      if (patch) {
        Patch();
      } else {
        Recover();
      }
      ADD_FAILURE() << (patch ? "patched" : "recovered");
    } catch (const os::ReplaceError& error) {
      EXPECT_EQ(error.what(), said);
    }
  }
  EXPECT_TRUE(fs::is_directory(journal));
  EXPECT_EQ(ReadFile(file_), kOriginal);
}

}  // namespace
}  // namespace zarnik::test
