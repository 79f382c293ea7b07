#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "cli/cli_runner.h"
#include "engine/deflate/stream_splice.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/journal.h"
#include "support/processes.h"
#include "zip/archive_tools.h"
#include "zip/raw_entries.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

struct ArchiveCase {
  std::string name;
  std::string kind;               // arrange: the archive, as make_archive.py builds it
  std::vector<std::string> args;  // the options of the run
  std::string out;                // check: what zarnik-cli says ({a} for the archive's path)...
  std::string err;
  std::vector<std::string> changed;  // ...and the map entries it changes; none: the archive is not written
  // ...of which those changed inside their streams: past a short head, the
  // original's compressed bytes as they were.
  std::vector<std::string> spliced = {};
};

// Within 0.1% of the original's size.
bool SizeKept(std::uintmax_t before, std::uintmax_t after) {
  return (after > before ? after - before : before - after) * 1000 <= before;
}

// Whether `after`, the rewritten entry's stream, ends with most of `before`,
// the original's: a stream deflated again shares no such tail.
bool KeepsTheOriginalsTail(const std::string& before, const std::string& after) {
  const auto kept = std::mismatch(before.rbegin(), before.rend(), after.rbegin(), after.rend()).first - before.rbegin();
  return static_cast<std::size_t>(kept) * 2 >= before.size();
}

const RawEntry& EntryNamed(const std::vector<RawEntry>& entries, const std::string& name) {
  return *std::find_if(entries.begin(), entries.end(), [&](const RawEntry& entry) { return entry.name == name; });
}

timespec ModificationTime(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mtim;
}

std::ostream& operator<<(std::ostream& out, const ArchiveCase& c) { return out << c.name; }

class MapArchive : public testing::TestWithParam<ArchiveCase> {};

TEST_P(MapArchive, ChangesOnlyTheMapsVersionBytesOrNothing) {
  const ArchiveCase& c = GetParam();
  const TempDir dir;
  const fs::path archive = dir / "pack.pk3";
  const fs::path original = dir / "original.zip";
  MakeArchive(c.kind, archive);
  fs::copy_file(archive, original);
  const timespec made = ModificationTime(archive);

  std::vector<std::string> args = c.args;
  args.push_back(archive);
  const ProcessResult result = RunCli(args);

  EXPECT_EQ(result.out, Filled(c.out, archive));
  EXPECT_EQ(result.err, Filled(c.err, archive));
  EXPECT_EQ(result.exit_status, c.err.empty() ? 0 : 1);
  EXPECT_EQ(FolderListing(dir.path()), (std::vector<std::string>{"original.zip", "pack.pk3"}));
  if (!c.changed.empty()) {
    const bool revert = std::find(c.args.begin(), c.args.end(), "--revert") != c.args.end();
    EXPECT_EQ(OtherToolsOnRewritten(original, archive, revert ? "revert" : "upgrade", c.changed), "");
    // A map deflated again changes its size; one changed in its stream hardly.
    if (!c.spliced.empty()) {
      EXPECT_TRUE(SizeKept(fs::file_size(original), fs::file_size(archive)))
          << fs::file_size(original) << " bytes became " << fs::file_size(archive);
    }
    for (const std::string& name : c.spliced) {
      EXPECT_TRUE(KeepsTheOriginalsTail(EntryNamed(ReadRawEntries(original), name).data,
                                        EntryNamed(ReadRawEntries(archive), name).data))
          << name;
    }
  } else {
    EXPECT_TRUE(ReadFile(archive) == ReadFile(original)) << "the archive was written";
    const timespec now = ModificationTime(archive);
    EXPECT_EQ(now.tv_sec, made.tv_sec);
    EXPECT_EQ(now.tv_nsec, made.tv_nsec);
  }
}

const std::string kUpgraded = "upgraded  {a}:maps/q3dm17.bsp\n";
const std::string kQ3dm17 = "maps/q3dm17.bsp";
const std::string kNotValid = "zarnik-cli: {a}: maps/q3dm17.bsp: not a valid zip archive: ";
const std::string kLocalHeader = kNotValid + "its local header ";
const std::string kDisagree = kLocalHeader + "and its central directory header disagree on the ";

INSTANTIATE_TEST_SUITE_P(
    Cases, MapArchive,
    testing::ValuesIn(std::vector<ArchiveCase>{
        {"DeflatedMapWithCommentsAndExtraFields", "deflated map", {}, kUpgraded, "", {kQ3dm17}, {kQ3dm17}},
        {"StoredMap", "stored map", {}, kUpgraded, "", {kQ3dm17}},
        {"OnlyTheVersion46MapOfTwo",
         "two maps, one already 47",
         {},
         kUpgraded + "unchanged {a}:maps/q3ctf1.bsp (already version 47)\n1 upgraded, 1 unchanged, 0 failed (1 pack "
                     "rewritten)\n",
         "",
         {kQ3dm17}},
        {"RevertOnlyTheVersion47MapOfTwo",
         "two maps, one already 47",
         {"--revert"},
         "unchanged {a}:maps/q3dm17.bsp (already version 46)\nreverted  {a}:maps/q3ctf1.bsp\n"
         "1 reverted, 1 unchanged, 0 failed (1 pack patched in place)\n",
         "",
         {"maps/q3ctf1.bsp"},
         {"maps/q3ctf1.bsp"}},
        {"MapNamesInAnyCase",
         "map names in capitals",
         {},
         "upgraded  {a}:MAPS/Q3DM17.BSP\nupgraded  {a}:maps/x.Bsp\n2 upgraded, 0 unchanged, 0 failed (1 pack "
         "rewritten)\n",
         "",
         {"MAPS/Q3DM17.BSP", "maps/x.Bsp"}},
        {"LookAlikesStayAsTheyAre",
         "look-alikes",
         {},
         "unchanged {a}:maps/notes.bsp (not a version 46 map)\nunchanged {a}:maps/short.bsp (not a version 46 map)\n" +
             kUpgraded + "1 upgraded, 2 unchanged, 0 failed (1 pack rewritten)\n",
         "",
         {kQ3dm17}},
        {"NamesQuotedForTheShell",
         "names to quote",
         {},
         "upgraded  {a}:'maps/q3 port.bsp'\nupgraded  {a}:'maps/'$'\\033''[31m.bsp'\n2 upgraded, 0 unchanged, 0 "
         "failed (1 pack rewritten)\n",
         "",
         {"maps/q3 port.bsp", "maps/\x1b[31m.bsp"}},
        {"FolderEntries", "folder entries", {}, kUpgraded, "", {kQ3dm17}},
        {"DataDescriptors",
         "data descriptors",
         {},
         kUpgraded + "upgraded  {a}:maps/stored.bsp\n2 upgraded, 0 unchanged, 0 failed (1 pack rewritten)\n",
         "",
         {kQ3dm17, "maps/stored.bsp"}},
        {"Zip64EntriesWithDataDescriptors", "ZIP64 entries with data descriptors", {}, kUpgraded, "", {kQ3dm17}},
        {"Zip64Entries",
         "ZIP64 entries",
         {},
         kUpgraded + "upgraded  {a}:maps/stored.bsp\n2 upgraded, 0 unchanged, 0 failed (1 pack rewritten)\n",
         "",
         {kQ3dm17, "maps/stored.bsp"}},
        {"Zip64EndRecords", "ZIP64 end records", {}, kUpgraded, "", {kQ3dm17}},
        {"InfoZipBestCompression", "info-zip", {}, kUpgraded, "", {kQ3dm17}, {kQ3dm17}},
        {"InfoZipStored", "info-zip stored", {}, kUpgraded, "", {kQ3dm17}},
        {"InfoZipFastest", "info-zip fast", {}, kUpgraded, "", {kQ3dm17}, {kQ3dm17}},
        {"InfoZipStreamedWithDataDescriptors", "info-zip streamed", {}, kUpgraded, "", {kQ3dm17}, {kQ3dm17}},
        {"SevenZip", "7-zip", {}, kUpgraded, "", {kQ3dm17}, {kQ3dm17}},
        {"SevenZipBest", "7-zip best", {}, kUpgraded, "", {kQ3dm17}, {kQ3dm17}},
        {"SmallMapIsDeflatedAgain", "small deflated map", {}, kUpgraded, "", {kQ3dm17}},
        {"NoMapsIsNotRewritten", "no maps", {}, "unchanged {a} (no maps inside)\n", "", {}},
        {"EmptyArchiveIsNotRewritten", "empty archive", {}, "unchanged {a} (no maps inside)\n", "", {}},
        {"RevertOfAVersion46MapIsNotRewritten",
         "deflated map",
         {"--revert"},
         "unchanged {a}:maps/q3dm17.bsp (already version 46)\n",
         "",
         {}},
        {"DryRunWritesNothing", "deflated map", {"--dry-run"}, "would upgrade {a}:maps/q3dm17.bsp\n", "", {}},
        {"InfoTellsEachMap",
         "two maps, one already 47",
         {"--info"},
         "{a}:maps/q3dm17.bsp: IBSP version 46, 17 lumps: Quake III Arena format, can be upgraded\n"
         "{a}:maps/q3ctf1.bsp: IBSP version 47, 17 lumps: Return to Castle Wolfenstein or Enemy Territory format\n",
         "",
         {}},
        {"InfoOnNoMaps", "no maps", {"--info"}, "{a}: no maps inside\n", "", {}},
        {"EncryptedMapIsRefused",
         "info-zip encrypted",
         {},
         "",
         "zarnik-cli: {a}: maps/q3dm17.bsp: the map is encrypted, and encrypted maps cannot be rewritten\n",
         {}},
        {"OtherMethodIsRefused",
         "bzip2 map",
         {},
         "",
         "zarnik-cli: {a}: maps/q3dm17.bsp: the map is compressed with method 12, and only stored or deflated maps "
         "can be rewritten\n",
         {}},
        {"TruncatedArchiveIsRefused",
         "truncated",
         {},
         "",
         "zarnik-cli: {a}: not a valid zip archive: no end of central directory record\n",
         {}},
        // Bytes in front, which the pack's offsets do not count, are kept,
        // and the pack behind them is read as unzip and 7-Zip read it: of
        // two packs joined, the second.
        {"BytesInFrontAreKept", "1,000 bytes in front", {}, kUpgraded, "", {kQ3dm17}},
        {"OfTwoArchivesJoinedTheSecondIsUpgraded", "two archives joined", {}, kUpgraded, "", {kQ3dm17}},
        {"CorruptDeflatedMapDataIsRefused",
         "deflated map data corrupt",
         {},
         "",
         "zarnik-cli: {a}: maps/q3dm17.bsp: not a valid zip archive: an entry's content is not the size its header "
         "says\n",
         {}},
        // The dry run reads each map whole as the rewrite does, to foretell
        // the same failure.
        {"CorruptDeflatedMapDataIsRefusedByTheDryRun",
         "deflated map data corrupt",
         {"--dry-run"},
         "",
         "zarnik-cli: {a}: maps/q3dm17.bsp: not a valid zip archive: an entry's content is not the size its header "
         "says\n",
         {}},
        {"SymbolicLinkNamedAsAMapIsLeftAsItIs", "symbolic link named as a map", {}, kUpgraded, "", {kQ3dm17}},
        // Valid, but of a kind not read here: not called damaged.
        {"SplitArchiveIsUnsupported",
         "split over disks",
         {},
         "",
         "zarnik-cli: {a}: a zip archive this program does not read: it is split over several disks (files)\n",
         {}},
        // As unzip, 7-Zip and Python's zipfile read it; the bytes are kept.
        {"BytesAfterTheEndRecordAreKept", "zero bytes after the end record", {}, kUpgraded, "", {kQ3dm17}},
        {"MapWithBytesPastItsLastLumpIsUpgraded",
         "map with a newline past its last lump",
         {},
         kUpgraded,
         "",
         {kQ3dm17}},
        // Headers that disagree are found before anything is written, by the
        // dry run as by the real run, and blamed on the archive.
        {"LocalNameDiffers", "local name differs", {}, "", kLocalHeader + "names another entry\n", {}},
        {"LocalMethodOfAnotherEntryDiffers",
         "local method differs",
         {},
         "",
         "zarnik-cli: {a}: readme.txt: not a valid zip archive: its local header and its central directory header "
         "disagree on the method\n",
         {}},
        {"LocalFlagsDiffer", "local flags differ", {"--dry-run"}, "", kDisagree + "flags\n", {}},
        {"LocalSizesDiffer", "local sizes differ", {}, "", kDisagree + "CRC-32 or sizes\n", {}},
        {"DataDescriptorDiffers",
         "data descriptor differs",
         {"--dry-run"},
         "",
         kNotValid + "its data descriptor does not match its central directory header\n",
         {}},
        {"TwoEntriesShareALocalHeader",
         "two entries share a local header",
         {},
         "",
         kNotValid + "another central directory entry shares its local header\n",
         {}},
        {"DataRunsPastTheEntries",
         "data past the central directory",
         {},
         "",
         kNotValid + "its data runs past the start of the central directory\n",
         {}},
        {"MapFileIsNoArchive",
         "not a zip",
         {},
         "",
         "zarnik-cli: {a}: not a valid zip archive: no end of central directory record\n",
         {}},
    }),
    CaseName{});

struct InfoCase {
  std::string name;
  std::string kind;  // arrange: a pack of two maps, one that cannot be read
  std::string out;   // check: a line for each ({a} for the archive's path)
};

std::ostream& operator<<(std::ostream& out, const InfoCase& c) { return out << c.name; }

class MapArchiveInfo : public testing::TestWithParam<InfoCase> {};

TEST_P(MapArchiveInfo, TellsEveryMapAndTheOneItCannotReadOnALineOfItsOwn) {
  const InfoCase& c = GetParam();
  const TempDir dir;
  const fs::path archive = dir / "pack.pk3";
  MakeArchive(c.kind, archive);

  const ProcessResult result = RunCli({"--info", archive});
  EXPECT_EQ(result.out, Filled(c.out, archive));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 1);
}

// Looking for a journal needs no more of the folder than the pack's name:
// one that the user may pass through but not list still has its pack told.
TEST(ArchiveInfo, TellsAPackInAFolderThatCannotBeListed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs another user than the folder's owner";
  const TempDir dir;
  const fs::path cli = dir / "zarnik-cli";
  fs::copy_file(ZARNIK_CLI, cli);
  fs::create_directory(dir / "packs");
  const fs::path archive = dir / "packs" / "pack.pk3";
  MakeArchive("stored map", archive);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(dir / "packs", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);

  const ProcessResult result = RunProcess(AsUnprivileged({cli.string(), "--info", archive.string()}));
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, archive.string() +
                            ":maps/q3dm17.bsp: IBSP version 46, 17 lumps: Quake III Arena format, can be upgraded\n");
}

// Bytes that are not the archive's are told, beside its maps.
TEST(ArchiveInfo, TellsTheBytesInFrontOfTheArchiveAndBehindIt) {
  const TempDir dir;
  const fs::path front = dir / "front.pk3";
  const fs::path behind = dir / "behind.pk3";
  MakeArchive("1,000 bytes in front", front);
  MakeArchive("zero bytes after the end record", behind);
  const std::string map = ":maps/q3dm17.bsp: IBSP version 46, 17 lumps: Quake III Arena format, can be upgraded\n";
  const ProcessResult result = RunCli({"--info", front, behind});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, front.string() +
                            ": 1,000 bytes in front of the archive (a self-extracting program, or another archive), "
                            "kept as they are\n" +
                            front.string() + map + behind.string() +
                            ": 64 bytes behind the archive's end record, kept as they are\n" + behind.string() + map);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapArchiveInfo,
    testing::ValuesIn(std::vector<InfoCase>{
        {"AnotherMethod", "bzip2 map beside a deflated one",
         "{a}:maps/q3dm17.bsp: IBSP version 46, 17 lumps: Quake III Arena format, can be upgraded\n"
         "{a}:maps/other.bsp: the map is compressed with method 12, and only stored or deflated maps can be read\n"},
        {"DamagedInItsHeader", "deflated map head corrupt beside a sound one",
         "{a}:maps/q3dm17.bsp: not a valid zip archive: an entry's deflated data is corrupt\n"
         "{a}:maps/other.bsp: IBSP version 46, 17 lumps: Quake III Arena format, can be upgraded\n"},
    }),
    CaseName{});

// --check reads each map whole, so that a map damaged past its header is
// found, which the header alone does not show.
struct WholeCheckCase {
  std::string name;
  std::string kind;     // arrange: the pack
  std::string header;   // check: what --info says ({a} for the archive's path)...
  std::string checked;  // ...and --info --check
};

std::ostream& operator<<(std::ostream& out, const WholeCheckCase& c) { return out << c.name; }

class ArchiveWholeCheck : public testing::TestWithParam<WholeCheckCase> {};

TEST_P(ArchiveWholeCheck, FindsWhatTheHeaderDoesNotShow) {
  const WholeCheckCase& c = GetParam();
  const TempDir dir;
  const fs::path archive = dir / "pack.pk3";
  MakeArchive(c.kind, archive);

  const ProcessResult header = RunCli({"--info", archive});
  EXPECT_EQ(header.out, Filled(c.header, archive));
  const ProcessResult checked = RunCli({"--info", "--check", archive});
  EXPECT_EQ(checked.out, Filled(c.checked, archive));
  EXPECT_EQ(checked.err, "");
  EXPECT_EQ(checked.exit_status, c.checked == c.header ? header.exit_status : 1);
}

const std::string kCanBeUpgraded = ": IBSP version 46, 17 lumps: Quake III Arena format, can be upgraded\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveWholeCheck,
    testing::ValuesIn(std::vector<WholeCheckCase>{
        {"Sound", "two maps, one already 47",
         "{a}:maps/q3dm17.bsp" + kCanBeUpgraded +
             "{a}:maps/q3ctf1.bsp: IBSP version 47, 17 lumps: Return to Castle Wolfenstein or Enemy Territory format\n",
         "{a}:maps/q3dm17.bsp" + kCanBeUpgraded +
             "{a}:maps/q3ctf1.bsp: IBSP version 47, 17 lumps: Return to Castle Wolfenstein or Enemy Territory "
             "format\n"},
        {"StoredDamagedPastItsHeader", "map data corrupt", "{a}:maps/q3dm17.bsp" + kCanBeUpgraded,
         "{a}:maps/q3dm17.bsp: not a valid zip archive: an entry's content does not match its CRC-32\n"},
        {"DeflatedDamagedPastItsHeader", "deflated map data corrupt", "{a}:maps/q3dm17.bsp" + kCanBeUpgraded,
         "{a}:maps/q3dm17.bsp: not a valid zip archive: an entry's content is not the size its header says\n"},
        {"DamagedInItsHeaderToldOnce", "deflated map head corrupt beside a sound one",
         "{a}:maps/q3dm17.bsp: not a valid zip archive: an entry's deflated data is corrupt\n"
         "{a}:maps/other.bsp" +
             kCanBeUpgraded,
         "{a}:maps/q3dm17.bsp: not a valid zip archive: an entry's deflated data is corrupt\n"
         "{a}:maps/other.bsp" +
             kCanBeUpgraded},
    }),
    CaseName{});

TEST(ArchiveWholeCheck, IsAskedOfInfoAlone) {
  const ProcessResult result = RunCli({"--check", "pack.pk3"});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.err, "zarnik-cli: --check requires --info (see zarnik-cli --help)\n");
}

// Where `after` differs from `before` outside its maps' compressed data and
// CRC-32 fields, or "" where it does not.
std::string ChangedOutsideTheMaps(const fs::path& before, const fs::path& after) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> patched;
  for (const RawEntry& entry : ReadRawEntries(before)) {
    if (!entry.name.ends_with(".bsp")) continue;
    patched.emplace_back(entry.data_offset, entry.data_offset + entry.data.size());
    patched.emplace_back(entry.local_offset + 14, entry.local_offset + 18);
    patched.emplace_back(entry.central_offset + 16, entry.central_offset + 20);
  }
  const std::string old_bytes = ReadFile(before);
  const std::string new_bytes = ReadFile(after);
  for (std::size_t at = 0; at < std::min(old_bytes.size(), new_bytes.size()); ++at) {
    if (old_bytes[at] == new_bytes[at]) continue;
    const bool inside =
        std::any_of(patched.begin(), patched.end(), [&](const auto& r) { return r.first <= at && at < r.second; });
    if (!inside) return "byte " + std::to_string(at) + " changed";
  }
  return "";
}

// Whether the entry's upgrade puts the new literal in place of the old in
// the block's own codes.
bool SubstitutedOnUpgrade(const RawEntry& entry) {
  if (entry.method != 8 || !entry.name.ends_with(".bsp")) return false;
  const deflate::StreamSource source = [&](std::span<char> buffer, std::uint64_t at) -> std::size_t {
    if (at >= entry.data.size()) return 0;
    const std::size_t count = std::min<std::size_t>(buffer.size(), entry.data.size() - static_cast<std::size_t>(at));
    std::copy_n(entry.data.data() + at, count, buffer.data());
    return count;
  };
  const auto spliced = deflate::SpliceByteChange(source, entry.data.size(), entry.size, entry.crc, {4, '/'});
  const auto* stream = std::get_if<deflate::SplicedStream>(&spliced);
  return stream != nullptr && stream->exact == deflate::ExactWay::Substitution;
}

// A stored map damaged past its header, patched where it lies, is read
// only at its version byte: it stays exactly as damaged, its content still
// off its CRC-32 by the same bits, so that a later check finds just what it
// would have found before.
TEST(MapArchiveInPlace, AStoredMapDamagedPastItsHeadStaysExactlyAsDamaged) {
  const TempDir dir;
  const fs::path archive = dir / "pack.pk3";
  MakeArchive("map data corrupt", archive);
  const RawEntry before = EntryNamed(ReadRawEntries(archive), kQ3dm17);

  const ProcessResult result = RunCli({archive});
  EXPECT_EQ(result.out, Filled(kUpgraded, archive)) << result.err;
  const RawEntry after = EntryNamed(ReadRawEntries(archive), kQ3dm17);
  std::string expected = before.data;
  expected[4] = '/';
  EXPECT_TRUE(after.data == expected);
  const auto off_by = [](const RawEntry& entry) {
    return static_cast<std::uint32_t>(
               ::crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()))) ^
           entry.crc;
  };
  EXPECT_NE(off_by(before), 0u);
  EXPECT_EQ(off_by(after), off_by(before));
}

// A run killed while it patches a pack in place leaves the pack's journal
// behind; the next run puts the pack back as it was, says so, and then
// upgrades it.
TEST(MapArchiveInPlace, ARunKilledAsItPatchesIsUndoneByTheNextRun) {
  const TempDir dir;
  const fs::path archive = dir / "pack.pk3";
  MakeArchive("stored map", archive);
  const std::string before = ReadFile(archive);
  const StartedProcess killed = StartProcess(
      {ZARNIK_CLI, archive},
      {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY}, {"ZARNIK_STOP_AT", "write"}, {"ZARNIK_STOP_TARGET", archive.string()}});
  ASSERT_TRUE(WaitUntilStopped(killed));
  ::kill(killed.pid, SIGKILL);
  WaitForProcess(killed);
  ASSERT_EQ(FolderListing(dir.path()).size(), 2u);

  // --info writes nothing, and says what it reads.
  const ProcessResult info = RunCli({"--info", archive});
  EXPECT_EQ(info.exit_status, 0) << info.err;
  EXPECT_TRUE(info.out.starts_with(archive.string() + ": an upgrade or revert of it was cut off, and left " +
                                   (dir / JournalNameOf(archive)).string() +
                                   "; its maps are told as they now are, and the next upgrade or revert puts it "
                                   "back first\n"))
      << info.out;

  const ProcessResult result = RunCli({"--dry-run", archive});
  EXPECT_EQ(result.out,
            Filled("restored  {a} (an upgrade or revert of it was cut off; it is as it was before that run)\n"
                   "would upgrade {a}:maps/q3dm17.bsp\n",
                   archive))
      << result.err;
  EXPECT_TRUE(ReadFile(archive) == before);
  EXPECT_EQ(FolderListing(dir.path()), std::vector<std::string>{"pack.pk3"});
  EXPECT_EQ(RunCli({archive}).out, Filled(kUpgraded, archive));
}

// A map pack that no one here made: Debian's OpenArena community maps, 13
// maps deflated at the best level among textures and scripts, each kept at
// its exact length, so that the pack changes only in its maps' heads and
// CRC-32s.
TEST(MapArchiveRewrite, RealMapPackComesOutWholeWithEveryMapUpgraded) {
  const fs::path pack = "/usr/share/games/openarena/baseoa/z_oacmp-volume1-v3.pk3";
  if (!fs::exists(pack)) GTEST_SKIP() << "the openarena-oacmp1 package is not installed";
  const TempDir dir;
  const fs::path archive = dir / "oacmp.pk3";
  fs::copy_file(pack, archive);

  const ProcessResult result = RunCli({"-q", archive});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  const ProcessResult listed = RunProcess({"unzip", "-Z1", pack});
  std::vector<std::string> maps;
  for (std::size_t at = 0, end; (end = listed.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string name = listed.out.substr(at, end - at);
    if (name.ends_with(".bsp")) maps.push_back(name);
  }
  EXPECT_EQ(maps.size(), 13u);
  EXPECT_EQ(OtherToolsOnRewritten(pack, archive, "upgrade", maps), "");
  EXPECT_EQ(fs::file_size(archive), fs::file_size(pack));
  EXPECT_EQ(FolderListing(dir.path()), std::vector<std::string>{"oacmp.pk3"});
  EXPECT_EQ(ChangedOutsideTheMaps(pack, archive), "");

  // A map whose upgrade only put the new literal in place of the old gets
  // its original stream back.
  ASSERT_EQ(RunCli({"-q", "--revert", archive}).exit_status, 0);
  const std::vector<RawEntry> original = ReadRawEntries(pack);
  const std::vector<RawEntry> reverted = ReadRawEntries(archive);
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (SubstitutedOnUpgrade(original[i])) {
      EXPECT_TRUE(reverted[i].data == original[i].data) << original[i].name;
    }
  }
}

// Where the kernel will not copy between the two files, the bytes go
// through memory instead, with the same archive as the outcome.
TEST(MapArchiveRewrite, CopiesThroughMemoryWhereTheKernelRefusesToCopy) {
  for (const int refusal : {EXDEV, EINVAL, ENOSYS, EOPNOTSUPP}) {
    SCOPED_TRACE(std::strerror(refusal));
    const TempDir dir;
    const fs::path archive = dir / "pack.pk3";
    MakeArchive("info-zip", archive);
    const fs::path original = dir / "original.zip";
    fs::copy_file(archive, original);

    const ProcessResult result = RunCli({archive}, {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY},
                                                    {"ZARNIK_FAULT_TARGET", ".zarnik-"},
                                                    {"ZARNIK_FAULT_CALL", "copy_file_range"},
                                                    {"ZARNIK_FAULT_ERRNO", std::to_string(refusal)}});
    EXPECT_EQ(result.out, Filled(kUpgraded, archive));
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(OtherToolsOnRewritten(original, archive, "upgrade", {kQ3dm17}), "");
  }
}

TEST(MapArchiveRewrite, KeepsThePermissionBits) {
  const TempDir dir;
  const fs::path archive = dir / "pack.pk3";
  MakeArchive("stored map", archive);
  const auto bits = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::set_gid;
  fs::permissions(archive, bits);

  EXPECT_EQ(RunCli({archive}).out, Filled(kUpgraded, archive));
  EXPECT_EQ(fs::status(archive).permissions(), bits);
}

TEST(MapArchiveRewrite, RecursiveTakesArchivesBesideMapsAndSummarisesMapEntries) {
  const TempDir dir;
  fs::create_directories(dir / "base");
  MakeArchive("two maps, one already 47", dir / "base" / "a.PK3");
  MakeArchive("no maps", dir / "base" / "b.pk3");
  WriteFile(dir / "base" / "c.bsp", "IBSP.loose map");
  WriteFile(dir / "base" / "d.zip", "not looked at");

  const ProcessResult result = RunCli({"-r", dir / "base"});
  const std::string base = (dir / "base").string();
  EXPECT_EQ(result.out, "upgraded  " + base + "/a.PK3:maps/q3dm17.bsp\nunchanged " + base +
                            "/a.PK3:maps/q3ctf1.bsp (already version 47)\nunchanged " + base +
                            "/b.pk3 (no maps inside)\nupgraded  " + base +
                            "/c.bsp\n2 upgraded, 2 unchanged, 0 failed (1 pack rewritten)\n");
  EXPECT_EQ(result.exit_status, 0) << result.err;
}

TEST(MapArchiveRewrite, DryRunOfOneArchiveNamedTwiceTellsWhatTheRealRunWould) {
  const TempDir dir;
  MakeArchive("deflated map", dir / "pack.pk3");
  const std::string archive = (dir / "pack.pk3").string();

  const ProcessResult dry = RunCli({"--dry-run", archive, archive});
  EXPECT_EQ(dry.out, "would upgrade " + archive + ":maps/q3dm17.bsp\nunchanged " + archive +
                         ":maps/q3dm17.bsp (already version 47)\n1 would be upgraded, 1 unchanged, 0 failed (1 pack to "
                         "be rewritten)\n");
  const ProcessResult real = RunCli({archive, archive});
  EXPECT_EQ(real.out,
            "upgraded  " + archive + ":maps/q3dm17.bsp\nunchanged " + archive +
                ":maps/q3dm17.bsp (already version 47)\n1 upgraded, 1 unchanged, 0 failed (1 pack rewritten)\n");
}

// Four runs at once on a pack that is patched in place and on one that is
// written anew: both ways take the pack's lock before they read it.
class FourRunsAtOnce : public testing::TestWithParam<std::string> {};

TEST_P(FourRunsAtOnce, OnOneArchiveExactlyOneUpgrades) {
  const TempDir dir;
  MakeArchive(GetParam(), dir / "pack.pk3");
  const std::string archive = (dir / "pack.pk3").string();

  // Each run dawdles over its reads, so that all of them have opened the
  // archive before the first has changed it.
  const Environment slow_reads{
      {"LD_PRELOAD", ZARNIK_FAULT_LIBRARY}, {"ZARNIK_FAULT_TARGET", "pack.pk3"}, {"ZARNIK_READ_DELAY_MS", "10"}};
  std::vector<StartedProcess> runs;
  for (int i = 0; i < 4; ++i) runs.push_back(StartProcess({ZARNIK_CLI, archive}, slow_reads));
  int upgraded = 0, already = 0;
  for (const StartedProcess& run : runs) {
    const ProcessResult result = WaitForProcess(run);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    if (result.out == "upgraded  " + archive + ":maps/q3dm17.bsp\n") ++upgraded;
    if (result.out == "unchanged " + archive + ":maps/q3dm17.bsp (already version 47)\n") ++already;
  }
  EXPECT_EQ(upgraded, 1);
  EXPECT_EQ(already, 3);
  EXPECT_EQ(FolderListing(dir.path()), std::vector<std::string>{"pack.pk3"});
}

INSTANTIATE_TEST_SUITE_P(Ways, FourRunsAtOnce, testing::Values("stored map", "rewritten map"),
                         [](const testing::TestParamInfo<std::string>& way) {
                           return way.param == "stored map" ? "PatchedInPlace" : "Rewritten";
                         });

}  // namespace
}  // namespace zarnik::test
