/*
 * Checks what the header parser tells of a map: its format, version, number of lumps and first
 * damage. Most cases are rows of a table, each holding the head's bytes and the expected answers,
 * and all go through one parameterised test that works in memory. Damaged rows start from a sound
 * map and have lump entries overwritten. A last test reads a header from a file on disk and makes
 * sure that the file is left alone.
 */
#include "engine/map_header.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/file_error.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/map_bytes.h"

namespace zarnik {
namespace {

using test::MapBytes;
using test::SetLump;
using namespace std::string_literals;

// Takes the map by value, so the shared sound maps stay as they are and calls can be nested to
// damage two lumps.
std::string Damaged(std::string map, int lump, std::int32_t offset, std::int32_t length) {
  SetLump(map, lump, offset, length);
  return map;
}

// `damage` left empty means that the parser must find nothing wrong.
struct HeaderCase {
  std::string name;
  std::string head;
  MapFormat format;
  std::int64_t version;
  int lumps;
  std::string damage = {};
  std::uint64_t file_size = 0;  // the head's own size when 0
};

std::ostream& operator<<(std::ostream& out, const HeaderCase& c) { return out << c.name; }

class ParseMapHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(ParseMapHeaderTest, TellsFormatVersionLumpsAndFirstDamage) {
  const HeaderCase& c = GetParam();
  // The file's size is passed apart from the head because lumps are judged against the whole file,
  // of which the head may be only the start.
  const MapHeader header = ParseMapHeader(c.head, c.file_size != 0 ? c.file_size : c.head.size());
  EXPECT_EQ(header.format, c.format);
  EXPECT_EQ(header.version, c.version);
  EXPECT_EQ(header.lump_count, c.lumps);
  EXPECT_EQ(header.damage, c.damage);
}

// Its header is 8 bytes and 17 lump entries of 8 bytes, 144 in all, in a file of 432 bytes; the
// damage texts below quote these figures.
const std::string kQuake3 = MapBytes("IBSP", 46, 17);
const std::string kRaven = MapBytes("RBSP", 1, 18);

// A lump's end is its offset plus its length: 144 + 3145728 gives the 3145872 told for lump 10.
// When two lumps are bad, the lower number is told, so lump 12 hides lump 14. An empty lump passes
// even at offset 0. Version 47 occurs with 17 and with 18 lumps, and the row with two lumps
// swapped shows that the count does not hang on their order in the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseMapHeaderTest,
    testing::ValuesIn(std::vector<HeaderCase>{
        {"Quake3", kQuake3, MapFormat::Ibsp, 46, 17},
        {"Rtcw", MapBytes("IBSP", 47, 17), MapFormat::Ibsp, 47, 17},
        {"QuakeLive", MapBytes("IBSP", 47, 18), MapFormat::Ibsp, 47, 18},
        {"Version47WithLumpsInAnotherOrder", Damaged(Damaged(MapBytes("IBSP", 47, 17), 0, 160, 16), 1, 144, 16),
         MapFormat::Ibsp, 47, 17},
        {"Quake2", MapBytes("IBSP", 38, 19), MapFormat::Ibsp, 38, 19},
        {"UnknownIbspVersion", MapBytes("IBSP", 45, 0), MapFormat::Ibsp, 45, 0},
        {"Raven", kRaven, MapFormat::Rbsp, 1, 18},
        {"Qfusion", MapBytes("FBSP", 1, 18), MapFormat::Fbsp, 1, 18},
        {"Fakk12", MapBytes("FAKK", 12, 0), MapFormat::Fakk, 12, 0},
        {"Fakk42", MapBytes("FAKK", 42, 0), MapFormat::Fakk, 42, 0},
        {"EliteForce2", MapBytes("EF2!", 20, 0), MapFormat::Ef2, 20, 0},
        {"MedalOfHonor", MapBytes("2015", 19, 0), MapFormat::Mohaa, 19, 0},
        {"Source", MapBytes("VBSP", 20, 0), MapFormat::Vbsp, 20, 0},
        {"Quake", "\x1d\0\0\0rest of it"s, MapFormat::NoMagic, 29, 0},
        {"HalfLife", "\x1e\0\0\0rest of it"s, MapFormat::NoMagic, 30, 0},
        {"Text", "notes about maps", MapFormat::NotAMap, 0, 0},
        {"Empty", "", MapFormat::NotAMap, 0, 0},
        {"LowerCaseMagic", MapBytes("ibsp", 46, 17), MapFormat::NotAMap, 0, 0},
        {"BigFileIsJudgedByItsSize", kQuake3, MapFormat::Ibsp, 46, 17, "", std::uint64_t{4} << 30},
        {"LumpPastTheEnd", Damaged(kQuake3, 10, 144, 3145728), MapFormat::Ibsp, 46, 17,
         "lump 10 (drawverts) ends at byte 3145872, past the end of the file (432 bytes)"},
        {"NegativeLength", Damaged(kQuake3, 3, 144, -5), MapFormat::Ibsp, 46, 17,
         "lump 3 (nodes) has a negative length (-5)"},
        {"OffsetInsideTheHeader", Damaged(kQuake3, 1, 100, 4), MapFormat::Ibsp, 46, 17,
         "lump 1 (shaders) starts at byte 100, inside the header (144 bytes)"},
        {"NegativeOffset", Damaged(kQuake3, 2, -8, 4), MapFormat::Ibsp, 46, 17,
         "lump 2 (planes) starts at byte -8, inside the header (144 bytes)"},
        {"EmptyLumpMayStartAnywhere", Damaged(kQuake3, 16, 0, 0), MapFormat::Ibsp, 46, 17},
        {"FirstProblemIsTold", Damaged(Damaged(kQuake3, 12, 144, -1), 14, 0, 9), MapFormat::Ibsp, 46, 17,
         "lump 12 (fogs) has a negative length (-1)"},
        {"RavenLightArray", Damaged(kRaven, 17, 152, 100000), MapFormat::Rbsp, 1, 18,
         "lump 17 (lightarray) ends at byte 100152, past the end of the file (456 bytes)"},
        {"Quake2Lumps", Damaged(MapBytes("IBSP", 38, 19), 18, 160, 1000), MapFormat::Ibsp, 38, 19,
         "lump 18 (areaportals) ends at byte 1160, past the end of the file (480 bytes)"},
        {"DirectoryCutShort", "IBSP.\0\0\0"s + std::string(20, '\0'), MapFormat::Ibsp, 46, 0,
         "the file (28 bytes) ends inside the header (144 bytes)"},
        {"VersionCutShort", "IBSP.", MapFormat::Ibsp, 46, 0, "the file (5 bytes) ends inside the header (144 bytes)"},
    }),
    test::CaseName());

TEST(ReadMapHeader, ReadsTheFileWithoutWritingIt) {
  const test::TempDir dir;
  const std::filesystem::path path = dir / "map.bsp";
  test::WriteFile(path, kQuake3);
  // Set a day back, so that a write during the test would show even where the file system keeps
  // coarse times.
  const auto old_time = std::filesystem::last_write_time(path) - std::chrono::hours(24);
  std::filesystem::last_write_time(path, old_time);
  const MapHeader header = ReadMapHeader(path);
  EXPECT_EQ(header.format, MapFormat::Ibsp);
  EXPECT_EQ(header.lump_count, 17);
  EXPECT_EQ(header.damage, "");
  EXPECT_EQ(std::filesystem::last_write_time(path), old_time);
  EXPECT_THROW(ReadMapHeader(dir / "missing.bsp"), FileError);
}

}  // namespace
}  // namespace zarnik
