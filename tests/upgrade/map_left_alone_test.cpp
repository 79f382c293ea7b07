// A map of a pack that cannot be changed (encrypted, of another method,
// damaged in its first bytes or further in) is named with its reason and
// left exactly as it is, while the pack's other maps are changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/case_name.h"
#include "support/files.h"
#include "zip/archive_tools.h"
#include "zip/raw_entries.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

struct LeftAloneCase {
  std::string name;
  std::string kind;               // arrange: the pack, as make_archive.py builds it
  std::vector<std::string> args;  // the options of the run
  std::string out;                // check: what zarnik-cli says ({a} for the pack's path)...
  std::string err;
  std::vector<std::string> changed;  // ...and the maps whose data it changes; every other entry is as it was
};

std::ostream& operator<<(std::ostream& out, const LeftAloneCase& c) { return out << c.name; }

const std::string kDamagedHere = "zarnik-cli: {a}: maps/q3dm17.bsp: not a valid zip archive: ";

class MapLeftAlone : public testing::TestWithParam<LeftAloneCase> {};

TEST_P(MapLeftAlone, IsNamedWhileThePacksOtherMapsAreChanged) {
  const LeftAloneCase& c = GetParam();
  const TempDir dir;
  const fs::path archive = dir / "pack.pk3";
  MakeArchive(c.kind, archive);
  const std::vector<RawEntry> before = ReadRawEntries(archive);

  std::vector<std::string> args = c.args;
  args.push_back(archive);
  const ProcessResult result = RunCli(args);
  EXPECT_EQ(result.out, Filled(c.out, archive));
  EXPECT_EQ(result.err, Filled(c.err, archive));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(FolderListing(dir.path()), std::vector<std::string>{"pack.pk3"});

  const std::vector<RawEntry> after = ReadRawEntries(archive);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const bool changes = std::find(c.changed.begin(), c.changed.end(), before[i].name) != c.changed.end();
    EXPECT_EQ(after[i].name, before[i].name);
    EXPECT_EQ(after[i].crc != before[i].crc, changes) << before[i].name;
    if (!changes) {
      EXPECT_TRUE(after[i].data == before[i].data) << before[i].name << " was written";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapLeftAlone,
    testing::ValuesIn(std::vector<LeftAloneCase>{
        {"DamagedInItsFirstBytes",
         "deflated map head corrupt beside a sound one",
         {},
         "upgraded  {a}:maps/other.bsp\n1 upgraded, 0 unchanged, 1 failed\n",
         kDamagedHere + "an entry's deflated data is corrupt\n",
         {"maps/other.bsp"}},
        {"Encrypted",
         "encrypted map beside a sound one",
         {},
         "upgraded  {a}:maps/other.bsp\n1 upgraded, 0 unchanged, 1 failed\n",
         "zarnik-cli: {a}: maps/q3dm17.bsp: the map is encrypted, and encrypted maps cannot be rewritten\n",
         {"maps/other.bsp"}},
        {"OfAnotherMethod",
         "bzip2 map beside a deflated one",
         {},
         "upgraded  {a}:maps/q3dm17.bsp\n1 upgraded, 0 unchanged, 1 failed\n",
         "zarnik-cli: {a}: maps/other.bsp: the map is compressed with method 12, and only stored or deflated maps "
         "can be rewritten\n",
         {"maps/q3dm17.bsp"}},
        // Found only as the maps are read whole, while the new pack is
        // written: it is written again without them.
        {"DamagedFurtherIn",
         "maps damaged beside a sound one",
         {},
         "upgraded  {a}:maps/other.bsp\n1 upgraded, 0 unchanged, 2 failed\n",
         kDamagedHere +
             "an entry's content does not match its CRC-32\n"
             "zarnik-cli: {a}: maps/q3dm1.bsp: not a valid zip archive: an entry's content does not match its "
             "CRC-32\n",
         {"maps/other.bsp"}},
        {"DamagedFurtherInForetoldByTheDryRun",
         "maps damaged beside a sound one",
         {"--dry-run"},
         "would upgrade {a}:maps/other.bsp\n1 would be upgraded, 0 unchanged, 2 failed\n",
         kDamagedHere +
             "an entry's content does not match its CRC-32\n"
             "zarnik-cli: {a}: maps/q3dm1.bsp: not a valid zip archive: an entry's content does not match its "
             "CRC-32\n",
         {}},
    }),
    CaseName{});

}  // namespace
}  // namespace zarnik::test
