/*
 * Checks the sentence that describes a map, from its bytes through ParseMapHeader to DescribeMap.
 * The real parser sits in between, so a row fails when either the header is misread or the wording
 * changes. The rows cover the games told apart by magic, version and lump count, the compiler's
 * name, damage, and the promise about upgrading and reverting.
 */
#include "cli/map_description.h"

#include <gtest/gtest.h>

#include "cli/quoted_path.h"
#include "support/case_name.h"
#include "support/map_bytes.h"

namespace zarnik::cli {
namespace {

using test::MapBytes;
using test::QuakeLiveMapBytes;
using namespace std::string_literals;

struct DescriptionCase {
  std::string name;
  std::string head;
  std::string said;
};

// Lets GoogleTest name the case in a failure instead of dumping the map's bytes.
std::ostream& operator<<(std::ostream& out, const DescriptionCase& c) { return out << c.name; }

class DescribeMapTest : public testing::TestWithParam<DescriptionCase> {};

TEST_P(DescribeMapTest, SaysWhatTheFileIs) {
  const DescriptionCase& c = GetParam();
  // The head is passed as the whole file, so its own size is the limit that damage is measured
  // against.
  EXPECT_EQ(DescribeMap(bsp::ParseMapHeader(c.head, c.head.size())), c.said);
}

// Lump 10 starts at 144 and is 3145728 - 144 bytes long, so it ends at exactly 3145728, the number
// the expected sentences give, in a file of 432 bytes.
std::string Broken() {
  std::string map = MapBytes("IBSP", 46, 17);
  test::SetLump(map, 10, 144, 3145728 - 144);
  return map;
}

// Sets the low byte of the version to '.', which is 46. The directory stays as it was, so a Quake
// Live map turns into a version 46 map that would read as 18 lumps once upgraded.
std::string Version46(std::string map) {
  map[4] = '.';
  return map;
}

// The counterpart, with '/' for 47; it shows that damage in a version 47 map is told without a
// word on upgrading.
std::string Version47(std::string map) {
  map[4] = '/';
  return map;
}

// An upgrade that can be reverted is told after a comma as "can be upgraded"; one that cannot
// follows a semicolon with the warning about --revert. The version 2054780974 is the bytes '.',
// 'x', 'y', 'z' read as a little-endian number, 0x7a79782e. Data at 160 leaves room for an empty
// 18th entry behind the 17, so that row names both counts and all three games. The compiler's name
// is the text between "I LOVE MY " and " on "; the expected value goes through QuotedText too, so
// the quoting rules are not repeated here.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeMapTest,
    testing::ValuesIn(std::vector<DescriptionCase>{
        {"Quake3", MapBytes("IBSP", 46, 17), "IBSP version 46, 17 lumps: Quake III Arena format, can be upgraded"},
        {"CompilerText", test::MapBytesFrom(46, 200, "I LOVE MY Q3MAP2 2.5.17 on Wed Oct 22 11:05:21 2008\n)\0"s),
         "IBSP version 46, 17 lumps, made by " + QuotedText("Q3MAP2 2.5.17") +
             ": Quake III Arena format, can be upgraded"},
        {"CompilerTextIsQuoted", test::MapBytesFrom(46, 200, "I LOVE MY $(reboot) 'n' `x` on Mon\0"s),
         "IBSP version 46, 17 lumps, made by " + QuotedText("$(reboot) 'n' `x`") +
             ": Quake III Arena format, can be upgraded"},
        {"Rtcw", MapBytes("IBSP", 47, 17),
         "IBSP version 47, 17 lumps: Return to Castle Wolfenstein or Enemy Territory format"},
        {"QuakeLive", QuakeLiveMapBytes(), "IBSP version 47, 18 lumps: Quake Live format"},
        {"SeventeenOrEighteenLumps", test::MapBytesFrom(47, 160),
         "IBSP version 47, 17 lumps or 18 with the last one empty: Return to Castle Wolfenstein, Enemy Territory or "
         "Quake Live format"},
        {"Quake2", MapBytes("IBSP", 38, 19), "IBSP version 38, 19 lumps: Quake II format, not upgradable"},
        {"UnknownIbsp", MapBytes("IBSP", 45, 0), "IBSP version 45: a map of an unknown version, not upgradable"},
        // The upgrade changes every file that begins with "IBSP.".
        {"UnknownVersionBehindOldSignature", "IBSP.xyz and more"s,
         "IBSP version 2054780974: a map of an unknown version; can be upgraded, but --revert will not undo it"},
        {"OldSignatureAlone", "IBSP.",
         "IBSP: damaged: the file (5 bytes) ends inside the version number (8 bytes); can be upgraded, but --revert "
         "will not undo it"},
        {"VersionCutShort", "IBSP.\0\0"s,
         "IBSP: damaged: the file (7 bytes) ends inside the version number (8 bytes); can be upgraded, but --revert "
         "will not undo it"},
        {"Version46ThatUpgradesIntoQuakeLive", Version46(QuakeLiveMapBytes()),
         "IBSP version 46, 17 lumps: Quake III Arena format; can be upgraded, but --revert will not undo it "
         "(upgraded, its directory reads as 18 lumps)"},
        {"Raven", MapBytes("RBSP", 1, 18),
         "RBSP version 1: a map of a Raven engine game (Jedi Outcast, Jedi Academy, Soldier of Fortune II), not "
         "upgradable"},
        {"Qfusion", MapBytes("FBSP", 1, 18), "FBSP version 1: a map of a Qfusion engine game, not upgradable"},
        {"Fakk12", MapBytes("FAKK", 12, 0), "FAKK version 12: a Heavy Metal: F.A.K.K. 2 map, not upgradable"},
        {"Fakk42", MapBytes("FAKK", 42, 0), "FAKK version 42: an American McGee's Alice map, not upgradable"},
        {"EliteForce2", MapBytes("EF2!", 20, 0), "EF2! version 20: a Star Trek: Elite Force II map, not upgradable"},
        {"MedalOfHonor", MapBytes("2015", 19, 0), "2015 version 19: a Medal of Honor map, not upgradable"},
        {"Source", MapBytes("VBSP", 20, 0), "VBSP version 20: a Source engine map, not upgradable"},
        {"Quake", "\x1d\0\0\0rest"s, "BSP version 29: a Quake map, not upgradable"},
        {"HalfLife", "\x1e\0\0\0rest"s, "BSP version 30: a Half-Life map, not upgradable"},
        {"Damaged", Broken(),
         "IBSP version 46, 17 lumps: damaged: lump 10 (drawverts) ends at byte 3145728, past the end of the file "
         "(432 bytes); can be upgraded, but --revert will not undo it"},
        {"DamagedVersion47", Version47(Broken()),
         "IBSP version 47, 17 lumps: damaged: lump 10 (drawverts) ends at byte 3145728, past the end of the file "
         "(432 bytes)"},
        {"NotAMap", "notes", "not a map"},
    }),
    test::CaseName());

}  // namespace
}  // namespace zarnik::cli
