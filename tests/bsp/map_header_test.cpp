/*
 * Feeds hand-built map bytes to ParseMapHeader and compares what it reports with a row of a table.
 * The first suite covers telling formats apart by magic and version, and naming the first damaged
 * lump. The second covers version 47, whose directory holds 17 or 18 entries, so that the layout
 * has to tell which. Rows start from the support builders, and SetLump rewrites directory entries
 * to bend a good map into the odd one wanted. The second suite parses its maps again as version
 * 46, because whether an upgrade can be reverted depends on the same layout.
 */
#include "engine/bsp/map_header.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "support/case_name.h"
#include "support/files.h"
#include "support/map_bytes.h"

namespace zarnik {
namespace {

using test::MapBytes;
using test::QuakeLiveMapBytes;
using test::SetLump;
using namespace std::string_literals;

// Takes the map by value, so a shared constant such as kQuake3 stays whole and calls can be nested
// to change two lumps.
std::string Damaged(std::string map, int lump, std::int32_t offset, std::int32_t length) {
  SetLump(map, lump, offset, length);
  return map;
}

struct HeaderCase {
  std::string name;
  std::string head;
  bsp::MapFormat format;
  // Empty when no format was recognised, or when the file ends before the four version bytes do.
  std::optional<std::int64_t> version;
  // 0 where no directory is counted: an unknown version, a format that is only named, or a
  // directory cut short.
  int lumps;
  std::string damage = {};
  std::uint64_t file_size = 0;  // the head's own size when 0
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name and not
// the raw bytes of a map.
std::ostream& operator<<(std::ostream& out, const HeaderCase& c) { return out << c.name; }

class ParseMapHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(ParseMapHeaderTest, TellsFormatVersionLumpsAndFirstDamage) {
  const HeaderCase& c = GetParam();
  // The head and the file size are separate arguments, so a row can claim a file far larger than
  // the bytes it holds.
  const bsp::MapHeader header = bsp::ParseMapHeader(c.head, c.file_size != 0 ? c.file_size : c.head.size());
  EXPECT_EQ(header.format, c.format);
  EXPECT_EQ(header.version, c.version);
  EXPECT_EQ(header.lump_count, c.lumps);
  EXPECT_EQ(header.damage, c.damage);
}

const std::string kQuake3 = MapBytes("IBSP", 46, 17);
const std::string kRaven = MapBytes("RBSP", 1, 18);

// Magic and version take 8 bytes and a directory entry 8 more, so 17 entries end at byte 144, 18
// at 152 and 19 at 160. LumpPastTheEnd thus ends at 144 + 3145728 = 3145872 in a file of 432
// bytes. With lumps in another order, lump 1 starts at 144, which leaves no room for an 18th entry
// though lump 0 starts later. In FirstProblemIsTold lumps 12 and 14 are both bad and the lower
// index is reported. The big file claims 4 GiB, more than 32 bits can hold. Literals with zero
// bytes need the s suffix, or they would end at the first one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseMapHeaderTest,
    testing::ValuesIn(std::vector<HeaderCase>{
        {"Quake3", kQuake3, bsp::MapFormat::Ibsp, 46, 17},
        {"Rtcw", MapBytes("IBSP", 47, 17), bsp::MapFormat::Ibsp, 47, 17},
        {"QuakeLive", QuakeLiveMapBytes(), bsp::MapFormat::Ibsp, 47, 18},
        {"Version47WithLumpsInAnotherOrder", Damaged(Damaged(MapBytes("IBSP", 47, 17), 0, 160, 16), 1, 144, 16),
         bsp::MapFormat::Ibsp, 47, 17},
        {"Quake2", MapBytes("IBSP", 38, 19), bsp::MapFormat::Ibsp, 38, 19},
        {"UnknownIbspVersion", MapBytes("IBSP", 45, 0), bsp::MapFormat::Ibsp, 45, 0},
        {"Raven", kRaven, bsp::MapFormat::Rbsp, 1, 18},
        {"Qfusion", MapBytes("FBSP", 1, 18), bsp::MapFormat::Fbsp, 1, 18},
        {"Fakk12", MapBytes("FAKK", 12, 0), bsp::MapFormat::Fakk, 12, 0},
        {"Fakk42", MapBytes("FAKK", 42, 0), bsp::MapFormat::Fakk, 42, 0},
        {"EliteForce2", MapBytes("EF2!", 20, 0), bsp::MapFormat::Ef2, 20, 0},
        {"MedalOfHonor", MapBytes("2015", 19, 0), bsp::MapFormat::Mohaa, 19, 0},
        {"Source", MapBytes("VBSP", 20, 0), bsp::MapFormat::Vbsp, 20, 0},
        {"Quake", "\x1d\0\0\0rest of it"s, bsp::MapFormat::NoMagic, 29, 0},
        {"HalfLife", "\x1e\0\0\0rest of it"s, bsp::MapFormat::NoMagic, 30, 0},
        {"Text", "notes about maps", bsp::MapFormat::NotAMap, std::nullopt, 0},
        {"Empty", "", bsp::MapFormat::NotAMap, std::nullopt, 0},
        {"LowerCaseMagic", MapBytes("ibsp", 46, 17), bsp::MapFormat::NotAMap, std::nullopt, 0},
        {"BigFileIsJudgedByItsSize", kQuake3, bsp::MapFormat::Ibsp, 46, 17, "", std::uint64_t{4} << 30},
        {"LumpPastTheEnd", Damaged(kQuake3, 10, 144, 3145728), bsp::MapFormat::Ibsp, 46, 17,
         "lump 10 (drawverts) ends at byte 3145872, past the end of the file (432 bytes)"},
        {"NegativeLength", Damaged(kQuake3, 3, 144, -5), bsp::MapFormat::Ibsp, 46, 17,
         "lump 3 (nodes) has a negative length (-5)"},
        {"OffsetInsideTheHeader", Damaged(kQuake3, 1, 100, 4), bsp::MapFormat::Ibsp, 46, 17,
         "lump 1 (shaders) starts at byte 100, inside the header (144 bytes)"},
        {"NegativeOffset", Damaged(kQuake3, 2, -8, 4), bsp::MapFormat::Ibsp, 46, 17,
         "lump 2 (planes) starts at byte -8, inside the header (144 bytes)"},
        {"EmptyLumpMayStartAnywhere", Damaged(kQuake3, 16, 0, 0), bsp::MapFormat::Ibsp, 46, 17},
        {"FirstProblemIsTold", Damaged(Damaged(kQuake3, 12, 144, -1), 14, 0, 9), bsp::MapFormat::Ibsp, 46, 17,
         "lump 12 (fogs) has a negative length (-1)"},
        {"RavenLightArray", Damaged(kRaven, 17, 152, 100000), bsp::MapFormat::Rbsp, 1, 18,
         "lump 17 (lightarray) ends at byte 100152, past the end of the file (456 bytes)"},
        {"Quake2Lumps", Damaged(MapBytes("IBSP", 38, 19), 18, 160, 1000), bsp::MapFormat::Ibsp, 38, 19,
         "lump 18 (areaportals) ends at byte 1160, past the end of the file (480 bytes)"},
        {"DirectoryCutShort", "IBSP.\0\0\0"s + std::string(20, '\0'), bsp::MapFormat::Ibsp, 46, 0,
         "the file (28 bytes) ends inside the header (144 bytes)"},
        {"VersionCutShort", "IBSP.", bsp::MapFormat::Ibsp, std::nullopt, 0,
         "the file (5 bytes) ends inside the version number (8 bytes)"},
    }),
    test::CaseName());

// A version 47 map whose lump data begins at data_start; the gap between the directory and that
// byte is what the layout cases vary.
std::string MapWithDataAt(std::int32_t data_start, std::string_view behind_directory = {}) {
  return test::MapBytesFrom(47, data_start, behind_directory);
}

// Lump offsets and lengths are signed 32-bit numbers, hence the cast from size_t.
std::int32_t SizeOf(const std::string& map) { return static_cast<std::int32_t>(map.size()); }

// The s suffix keeps the closing zero byte in the string. With it the text is 54 bytes, so behind
// a 17-entry directory it runs from 144 to 198 and fits before data at 200.
const std::string kQ3map2Text = "I LOVE MY Q3MAP2 2.5.17 on Wed Oct 22 11:05:21 2008\n)\0"s;

// A Quake Live map as its compiler writes it: the text behind the 18-entry
// directory, the lumps, and two advertisements last.
std::string QuakeLiveWithText() {
  std::string map = MapWithDataAt(208) + std::string(256, 'a');
  // Entry 17 lies at bytes 144 to 151, directly behind a 17-entry directory. The map is 752 bytes
  // long by now, so the entry reads offset 496, length 256: two records of 128 bytes.
  SetLump(map, 17, SizeOf(map) - 256, 256);
  const std::string text = "I LOVE MY Q3MAP2 2.5.16 on Tue Dec  5 19:12:33 2006\n)";
  // The 53 bytes of text end at 205, short of the lump data at 208. As many bytes are replaced as
  // written, so the lump offsets stay right.
  map.replace(152, text.size(), text);
  return map;
}

std::string WithLump(std::string map, int lump, std::int32_t offset, std::int32_t length) {
  SetLump(map, lump, offset, length);
  return map;
}

struct LayoutCase {
  std::string name;
  std::string map;  // version 47
  int lumps;
  // Set when the bytes behind 17 entries could also be an 18th entry for an empty lump; the count
  // expected is still 17.
  bool maybe_18 = false;
  std::string compiler = {};
  std::string damage = {};
  // False for the rows with 18 lumps and for the damaged ones, even a damaged map of 17 lumps.
  // Doubt about an empty 18th lump does not make it false.
  bool revertible = true;
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }

class DirectoryLayoutTest : public testing::TestWithParam<LayoutCase> {};

// Each layout as version 47, and as the version-46 map it was upgraded
// from, whose upgrade is revertible exactly when the layout is.
TEST_P(DirectoryLayoutTest, TellsSeventeenFromEighteenLumps) {
  const LayoutCase& c = GetParam();
  const bsp::MapHeader header = bsp::ParseMapHeader(c.map, c.map.size());
  EXPECT_EQ(header.lump_count, c.lumps);
  EXPECT_EQ(header.maybe_empty_18th_lump, c.maybe_18);
  EXPECT_EQ(header.compiler, c.compiler);
  EXPECT_EQ(header.damage, c.damage);
  EXPECT_EQ(bsp::IsUpgradedVersion46(header), c.revertible);
  EXPECT_FALSE(header.upgradable);

  // Byte 4 is the low byte of the little-endian version, so '.' (46) for '/' (47) changes the
  // version and leaves the layout as it was.
  std::string version46 = c.map;
  version46[4] = '.';
  const bsp::MapHeader before = bsp::ParseMapHeader(version46, version46.size());
  // Version 46 has 17 lumps whatever follows them, so even the Quake Live layouts read as 17 here,
  // without doubt about another.
  EXPECT_EQ(before.lump_count, 17);
  EXPECT_FALSE(before.maybe_empty_18th_lump);
  EXPECT_TRUE(before.upgradable);
  EXPECT_EQ(before.upgrade_is_revertible, c.revertible);
}

// Data at 144 leaves no room for an 18th entry, while data at 160 does, hence maybe_18. An 18th
// entry counts only if its lump could hold advertisements: 100 bytes is no multiple of 128, offset
// 256 lies among the other lumps (208 to 496), 688 + 128 = 816 is past byte 752, and 100 is inside
// the directory. Those rows fall back to 17, yet the compiler's text at 152 is still found. Damage
// in another lump does not change the count. "abc" and its zero byte are shorter than an 8-byte
// entry, so they are not taken for text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryLayoutTest,
    testing::ValuesIn(std::vector<LayoutCase>{
        {"DataRightBehindTheDirectory", MapWithDataAt(144), 17},
        {"CompilerTextBehindTheDirectory", MapWithDataAt(200, kQ3map2Text), 17, false, "Q3MAP2 2.5.17"},
        {"Empty18thLumpAndTextBehindIt", test::Empty18thLumpMapBytes(47), 17, true, "Q3MAP2 2.5.17n-git-11186bf"},
        {"DataPaddedToStartAt160", MapWithDataAt(160), 17, true},
        {"EveryLumpEmpty", test::EveryLumpEmptyMapBytes(47), 17, true},
        {"FirstLumpEmptyAndTheRestAt152", test::FirstLumpEmptyMapBytes(47), 17, true},
        {"QuakeLive", QuakeLiveMapBytes(), 18, false, "", "", false},
        {"QuakeLiveWithCompilerText", QuakeLiveWithText(), 18, false, "Q3MAP2 2.5.16", "", false},
        {"AdvertisementsNotWholeRecords", WithLump(QuakeLiveWithText(), 17, 208, 100), 17, false, "Q3MAP2 2.5.16"},
        {"AdvertisementsOverlapALump", WithLump(QuakeLiveWithText(), 17, 208 + 3 * 16, 128), 17, false,
         "Q3MAP2 2.5.16"},
        {"AdvertisementsPastTheEnd", WithLump(QuakeLiveWithText(), 17, SizeOf(QuakeLiveWithText()) - 64, 128), 17,
         false, "Q3MAP2 2.5.16"},
        {"AdvertisementsInsideTheDirectory", WithLump(QuakeLiveWithText(), 17, 100, 128), 17, false, "Q3MAP2 2.5.16"},
        {"DamagedQuakeLive", WithLump(QuakeLiveWithText(), 5, 800, 100), 18, false, "Q3MAP2 2.5.16",
         "lump 5 (leafsurfaces) ends at byte 900, past the end of the file (752 bytes)", false},
        {"Damaged17Lumps", WithLump(MapWithDataAt(200, kQ3map2Text), 10, 300, 100000), 17, false, "Q3MAP2 2.5.17",
         "lump 10 (drawverts) ends at byte 100300, past the end of the file (488 bytes)", false},
        {"TextThatIsNoCompilersBoast", MapWithDataAt(200, "made with care\0"s), 17, false, "made with care"},
        {"TextShorterThanAnEntryIsNoText", MapWithDataAt(160, "abc\0"s), 17, true},
    }),
    test::CaseName());

}  // namespace
}  // namespace zarnik
