/*
 * Runs the archive rewrite on archives of many kinds and checks both what it says and what it
 * leaves on disk. Each case builds a pack, keeps a copy of it, runs the rewrite with the case's
 * options and compares the output. The output then decides the rest: after a rewrite, outside
 * tools compare the copy with the new archive, and otherwise the archive must still have its old
 * bytes and modification time. A separate test covers the permission bits, which the table does
 * not look at.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/files.h"
#include "zip/archive_tools.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// The changed list must be empty in a case whose output does not end in "rewritten" on a line of
// its own; the test checks this too.
struct ArchiveCase {
  std::string name;
  std::string kind;                  // arrange: the archive, as make_archive.py builds it
  std::vector<std::string> args;     // the options of the run
  std::string out;                   // check: what the run says ({archive} for its path)...
  std::vector<std::string> changed;  // ...and the map entries it changed, when it rewrote
};

// Inside this unnamed namespace this function hides the Filled of archive_tools.h, which replaces
// "{a}" instead of "{archive}".
std::string Filled(std::string text, const fs::path& archive) {
  const std::string placeholder = "{archive}";
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
    text.replace(at, placeholder.size(), archive.string());
  }
  return text;
}

// Returns the full timespec, because a rewrite within the same second would show only in the
// nanoseconds.
timespec ModificationTime(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mtim;
}

class MapArchive : public testing::TestWithParam<ArchiveCase> {};

TEST_P(MapArchive, ChangesOnlyTheMapsVersionBytesOrNothing) {
  const ArchiveCase& c = GetParam();
  const TempDir dir;
  const fs::path archive = dir / "pack.pk3";
  const fs::path original = dir / "original.zip";
  MakeArchive(c.kind, archive);
  // The copy is taken before the run, since it is the only record of the archive's former bytes.
  fs::copy_file(archive, original);
  const timespec made = ModificationTime(archive);

  std::vector<std::string> args = c.args;
  args.push_back(archive);
  const ProcessResult result = RewriteArchive(args);

  EXPECT_EQ(result.out, Filled(c.out, archive)) << result.err;
  // Exactly the two files made here may remain, so a temporary file left behind fails the case,
  // whether the run succeeded or not.
  EXPECT_EQ(FolderListing(dir.path()), (std::vector<std::string>{"original.zip", "pack.pk3"}));
  // The leading line break matters: "not rewritten" also ends in "rewritten", but has a space in
  // front of it. A rewrite always lists a map first, so the break is there.
  if (result.out.ends_with("\nrewritten\n")) {
    EXPECT_EQ(result.exit_status, 0);
    // Only the first option is looked at, so a case that reverts has to put "--revert" first.
    const std::string change = c.args.empty() || c.args[0] != "--revert" ? "upgrade" : "revert";
    EXPECT_EQ(OtherToolsOnRewritten(original, archive, change, c.changed), "");
  } else {
    EXPECT_TRUE(c.changed.empty());
    EXPECT_EQ(ReadFile(archive), ReadFile(original));
    // Equal bytes alone would not show that the file was left alone; an unchanged time also rules
    // out writing the same content again.
    const timespec now = ModificationTime(archive);
    EXPECT_EQ(now.tv_sec, made.tv_sec);
    EXPECT_EQ(now.tv_nsec, made.tv_nsec);
  }
}

// This stands before the table because objects at namespace scope in one file are initialized in
// order, and the table's strings are built from it.
const std::string kQ3dm17 = "maps/q3dm17.bsp: version 46\n";

// Maps are listed whether or not they change, so the pack of two prints the same lines for an
// upgrade and a revert, and only the last column tells which entry was altered. A dry run likewise
// lists its map but ends in "not rewritten". In the refused cases the error is the whole output,
// with no map lines before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapArchive,
    testing::ValuesIn(std::vector<ArchiveCase>{
        {"DeflatedMapWithCommentsAndExtraFields", "deflated map", {}, kQ3dm17 + "rewritten\n", {"maps/q3dm17.bsp"}},
        {"StoredMap", "stored map", {}, kQ3dm17 + "rewritten\n", {"maps/q3dm17.bsp"}},
        {"OnlyTheVersion46MapOfTwo",
         "two maps, one already 47",
         {},
         kQ3dm17 + "maps/q3ctf1.bsp: version 47\nrewritten\n",
         {"maps/q3dm17.bsp"}},
        {"RevertOnlyTheVersion47MapOfTwo",
         "two maps, one already 47",
         {"--revert"},
         kQ3dm17 + "maps/q3ctf1.bsp: version 47\nrewritten\n",
         {"maps/q3ctf1.bsp"}},
        {"MapNamesInAnyCase",
         "map names in capitals",
         {},
         "MAPS/Q3DM17.BSP: version 46\nmaps/x.Bsp: version 46\nrewritten\n",
         {"MAPS/Q3DM17.BSP", "maps/x.Bsp"}},
        {"LookAlikesStayAsTheyAre",
         "look-alikes",
         {},
         "maps/notes.bsp: not a map\nmaps/short.bsp: not a map\n" + kQ3dm17 + "rewritten\n",
         {"maps/q3dm17.bsp"}},
        {"FolderEntries", "folder entries", {}, kQ3dm17 + "rewritten\n", {"maps/q3dm17.bsp"}},
        {"DataDescriptors",
         "data descriptors",
         {},
         kQ3dm17 + "maps/stored.bsp: version 46\nrewritten\n",
         {"maps/q3dm17.bsp", "maps/stored.bsp"}},
        {"Zip64EntriesWithDataDescriptors",
         "ZIP64 entries with data descriptors",
         {},
         kQ3dm17 + "rewritten\n",
         {"maps/q3dm17.bsp"}},
        {"Zip64Entries",
         "ZIP64 entries",
         {},
         kQ3dm17 + "maps/stored.bsp: version 46\nrewritten\n",
         {"maps/q3dm17.bsp", "maps/stored.bsp"}},
        {"Zip64EndRecords", "ZIP64 end records", {}, kQ3dm17 + "rewritten\n", {"maps/q3dm17.bsp"}},
        {"InfoZipBestCompression", "info-zip", {}, kQ3dm17 + "rewritten\n", {"maps/q3dm17.bsp"}},
        {"InfoZipStored", "info-zip stored", {}, kQ3dm17 + "rewritten\n", {"maps/q3dm17.bsp"}},
        {"InfoZipFastest", "info-zip fast", {}, kQ3dm17 + "rewritten\n", {"maps/q3dm17.bsp"}},
        {"InfoZipStreamedWithDataDescriptors", "info-zip streamed", {}, kQ3dm17 + "rewritten\n", {"maps/q3dm17.bsp"}},
        {"NoMapsIsNotRewritten", "no maps", {}, "not rewritten\n", {}},
        {"EmptyArchiveIsNotRewritten", "empty archive", {}, "not rewritten\n", {}},
        {"RevertOfAVersion46MapIsNotRewritten", "deflated map", {"--revert"}, kQ3dm17 + "not rewritten\n", {}},
        {"DryRunWritesNothing", "deflated map", {"--dry-run"}, kQ3dm17 + "not rewritten\n", {}},
        {"EncryptedMapIsRefused",
         "info-zip encrypted",
         {},
         "error: {archive}: maps/q3dm17.bsp: the map is encrypted, and encrypted maps cannot be rewritten\n",
         {}},
        {"OtherMethodIsRefused",
         "bzip2 map",
         {},
         "error: {archive}: maps/q3dm17.bsp: the map is compressed with method 12, and only stored or deflated maps "
         "can be rewritten\n",
         {}},
        {"TruncatedArchiveIsRefused",
         "truncated",
         {},
         "error: {archive}: not a valid zip archive: no end of central directory record\n",
         {}},
        {"CorruptMapDataIsRefused",
         "map data corrupt",
         {},
         "error: {archive}: maps/q3dm17.bsp: not a valid zip archive: an entry's content does not match its CRC-32\n",
         {}},
        {"MapFileIsNoArchive",
         "not a zip",
         {},
         "error: {archive}: not a valid zip archive: no end of central directory record\n",
         {}},
    }),
    CaseName{});

TEST(MapArchiveRewrite, KeepsThePermissionBits) {
  const TempDir dir;
  const fs::path archive = dir / "pack.pk3";
  MakeArchive("stored map", archive);
  // These bits make mode 2640, an unusual mix with the set-group-ID bit, so a new file that merely
  // got default permissions would not match by chance.
  const auto bits = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::set_gid;
  fs::permissions(archive, bits);

  // The output is checked first because the bits would prove nothing if the archive had not been
  // rewritten.
  EXPECT_EQ(RewriteArchive({archive}).out, kQ3dm17 + "rewritten\n");
  EXPECT_EQ(fs::status(archive).permissions(), bits);
}

}  // namespace
}  // namespace zarnik::test
