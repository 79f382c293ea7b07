#include "cli/map_description.h"

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/map_bytes.h"

namespace zarnik::cli {
namespace {

using test::MapBytes;
using namespace std::string_literals;

struct DescriptionCase {
  std::string name;
  std::string head;
  std::string said;
};

std::ostream& operator<<(std::ostream& out, const DescriptionCase& c) { return out << c.name; }

class DescribeMapTest : public testing::TestWithParam<DescriptionCase> {};

TEST_P(DescribeMapTest, SaysWhatTheFileIs) {
  const DescriptionCase& c = GetParam();
  EXPECT_EQ(DescribeMap(ParseMapHeader(c.head, c.head.size())), c.said);
}

std::string Broken() {
  std::string map = MapBytes("IBSP", 46, 17);
  test::SetLump(map, 10, 144, 3145728 - 144);
  return map;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeMapTest,
    testing::ValuesIn(std::vector<DescriptionCase>{
        {"Quake3", MapBytes("IBSP", 46, 17), "IBSP version 46, 17 lumps: a Quake III Arena map, can be upgraded"},
        {"Rtcw", MapBytes("IBSP", 47, 17),
         "IBSP version 47, 17 lumps: a Return to Castle Wolfenstein or Enemy Territory map"},
        {"QuakeLive", MapBytes("IBSP", 47, 18), "IBSP version 47, 18 lumps: a Quake Live map"},
        {"Quake2", MapBytes("IBSP", 38, 19), "IBSP version 38, 19 lumps: a Quake II map, not upgradable"},
        {"UnknownIbsp", MapBytes("IBSP", 45, 0), "IBSP version 45: a map of an unknown version, not upgradable"},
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
         "(432 bytes)"},
        {"NotAMap", "notes", "not a map"},
    }),
    test::CaseName());

}  // namespace
}  // namespace zarnik::cli
