// The splice on real maps, as Debian's packs ship them and as other
// compressors deflate them, each checked by inflating the whole new stream
// with zlib and, in an archive, by Info-ZIP's unzip and 7-Zip; and the
// revert of the upgraded stream.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "deflate/deflate_streams.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/processes.h"
#include "support/raw_deflate.h"
#include "zip/raw_entries.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// The change sets the byte at offset 4, just after the magic "IBSP". There '.' is 46 and '/' is
// 47, the map's version number, so this one byte turns a version 46 map into a version 47 one.
constexpr deflate::ByteChange kUpgrade{4, '/'};
// The exact opposite of kUpgrade, so applying both in turn must give the first content again.
constexpr deflate::ByteChange kRevert{4, '.'};

// From the packages openarena-081-maps and openarena-oacmp1.
const fs::path kPacks[] = {"/usr/share/games/openarena/baseoa/pak1-maps.pk3",
                           "/usr/share/games/openarena/baseoa/z_oacmp-volume1-v3.pk3"};
// The one map that the tests by compressor deflate anew; TableMap() throws when neither pack holds
// it.
constexpr const char* kTableMap = "maps/oa_ctf2.bsp";

// `stream` is the raw deflate data as it lies in the pack and `content` is what it inflates to, so
// a test can splice the first and judge the result by the second.
struct ShippedMap {
  std::string name;
  std::string stream;
  std::string content;
};

// Both packs are read and inflated on the first call only, and later calls share the same vector.
// If the reading throws, the static stays uninitialised and the next call tries again.
const std::vector<ShippedMap>& ShippedMaps() {
  static const std::vector<ShippedMap> maps = [] {
    std::vector<ShippedMap> found;
    for (const fs::path& pack : kPacks) {
      for (RawEntry& entry : ReadRawEntries(pack)) {
        // An entry that is stored, not deflated, has no deflate stream to splice.
        if (entry.method != Z_DEFLATED || !entry.name.ends_with(".bsp")) continue;
        std::string content = Inflate(entry.data);
        // Checked here so that a misread entry stops the test at once and is not taken for a fault
        // of the splice.
        if (Crc32(content) != entry.crc) throw std::runtime_error(entry.name + " fails its CRC-32");
        // The data may be moved out only now, since Inflate above still had to read it.
        found.push_back({entry.name, std::move(entry.data), std::move(content)});
      }
    }
    return found;
  }();
  return maps;
}

const std::string& TableMap() {
  for (const ShippedMap& map : ShippedMaps()) {
    if (map.name == kTableMap) return map.content;
  }
  throw std::runtime_error(std::string(kTableMap) + " is not in the packs");
}

// Within 0.1% of the original's size.
std::string SizeProblem(const std::string& before, const std::string& after) {
  // Both sizes are made signed before the subtraction, because a stream that shrank would
  // otherwise wrap round to a huge unsigned number.
  const auto grown = static_cast<long long>(after.size()) - static_cast<long long>(before.size());
  // Multiplying keeps the comparison in whole numbers. A stream of 1,000,000 bytes may change by
  // 1,000 either way, but 1,001 * 1000 is over 1,000,000 and is reported. Below 1,000 bytes no
  // change at all is allowed.
  if (std::llabs(grown) * 1000 <= static_cast<long long>(before.size())) return "";
  return "size " + std::to_string(before.size()) + " became " + std::to_string(after.size());
}

TEST(SpliceOnShippedMaps, EveryMapUpgradesWithinItsSize) {
  // Without a lower bound the loop would pass having tested nothing if the packs gave no maps.
  ASSERT_GE(ShippedMaps().size(), 60U);
  for (const ShippedMap& map : ShippedMaps()) {
    SCOPED_TRACE(map.name);
    // The splice is meant for a version 46 map, so a map with another start ends the test before
    // its result could mislead.
    ASSERT_EQ(map.content.substr(0, 5), "IBSP.");
    const SpliceOutcome upgraded = SpliceAndCheck(map.stream, map.content, kUpgrade);
    ASSERT_EQ(upgraded.problems, "");
    EXPECT_EQ(SizeProblem(map.stream, upgraded.stream), "");
  }
}

// `deflate` gets the path of the map on disk and a folder where it may leave files, so compressors
// inside this process and command line tools fit the same table.
struct Compressor {
  std::string name;
  std::function<std::string(const fs::path& map, const fs::path& folder)> deflate;  // arrange: the map's stream
};

std::ostream& operator<<(std::ostream& out, const Compressor& c) { return out << c.name; }

// Deflates in this process, so it leaves the folder unused. The level and strategy are copied into
// the function, which runs long after this call has returned.
Compressor Zlib(std::string name, int level, int strategy) {
  return {std::move(name),
          [=](const fs::path& map, const fs::path&) { return Deflate(ReadFile(map), level, strategy); }};
}

// The stream of the one entry of the archive that `command` (with {a} for
// the archive and {m} for the map) makes.
Compressor Archiver(std::string name, std::vector<std::string> command) {
  return {std::move(name), [=](const fs::path& map, const fs::path& folder) {
            const fs::path archive = folder / "made.zip";
            // Each call fills in a copy, so the captured command keeps its {a} and {m} for the
            // next test, which has another folder.
            std::vector<std::string> argv = command;
            for (std::string& arg : argv) {
              if (arg == "{a}") arg = archive.string();
              if (arg == "{m}") arg = map.string();
            }
            const ProcessResult made = RunProcess(argv);
            if (made.exit_status != 0) throw std::runtime_error(name + " failed: " + made.err);
            // at(0) throws when the archive came out empty, where [0] would be undefined.
            return ReadRawEntries(archive).at(0).data;
          }};
}

class SpliceByCompressor : public testing::TestWithParam<Compressor> {};

TEST_P(SpliceByCompressor, UpgradesAndRevertsWithinItsSizeKeepingItsBytesAndPassingOtherTools) {
  const TempDir folder;
  const fs::path map = folder / "map.bsp";
  WriteFile(map, TableMap());
  const std::string stream = GetParam().deflate(map, folder.path());

  const SpliceOutcome upgraded = SpliceAndCheck(stream, TableMap(), kUpgrade);
  // The steps below wrap and revert this stream, so they run only if the splice itself was right.
  ASSERT_EQ(upgraded.problems, "");
  EXPECT_EQ(SizeProblem(stream, upgraded.stream), "");

  std::string content = TableMap();
  // What the upgraded stream should now inflate to. Its CRC-32 goes into the archive, so the
  // tools' own check fails if any other byte differs.
  content[4] = '/';
  const fs::path archive = folder / "spliced.zip";
  WriteDeflatedArchive(archive, "map.bsp", upgraded.stream, Crc32(content), content.size());
  const ProcessResult unzip = RunProcess({"unzip", "-tqq", archive});
  EXPECT_EQ(unzip.exit_status, 0) << unzip.out << unzip.err;
  const ProcessResult seven = RunProcess({"7z", "t", "-bd", archive});
  EXPECT_EQ(seven.exit_status, 0) << seven.out << seven.err;

  const SpliceOutcome reverted = SpliceAndCheck(upgraded.stream, content, kRevert);
  ASSERT_EQ(reverted.problems, "");
  // Measured against the first stream, not the upgraded one, so that the growth of two splices
  // together must stay within 0.1%.
  EXPECT_EQ(SizeProblem(stream, reverted.stream), "");
  // Both kept what follows their heads, so the shorter of the two tails is
  // the original's own.
  const std::size_t kept = std::min(upgraded.kept, reverted.kept);
  EXPECT_TRUE(reverted.stream.ends_with(std::string_view(stream).substr(stream.size() - kept)));
}

// The same stream at its exact length: past the head, every byte is the
// original's, and a revert of a substitution gives the original back.
TEST_P(SpliceByCompressor, KeepsTheExactLengthAndASubstitutionRevertsToTheOriginal) {
  const TempDir folder;
  const fs::path map = folder / "map.bsp";
  WriteFile(map, TableMap());
  const std::string stream = GetParam().deflate(map, folder.path());

  const SpliceOutcome upgraded = SpliceAndCheck(stream, TableMap(), kUpgrade);
  ASSERT_EQ(upgraded.problems, "");
  // Must hold before `exact` is dereferenced below.
  ASSERT_TRUE(upgraded.exact.has_value());
  EXPECT_EQ(upgraded.stream.size(), stream.size());
  EXPECT_TRUE(upgraded.stream.ends_with(std::string_view(stream).substr(stream.size() - upgraded.kept)));
  if (*upgraded.exact == deflate::ExactWay::Substitution) {
    std::string content = TableMap();
    content[4] = '/';
    // Compared with == inside EXPECT_TRUE so that a failure does not print two whole binary
    // streams.
    EXPECT_TRUE(SpliceAndCheck(upgraded.stream, content, kRevert).stream == stream);
  }
}

const Compressor kCompressors[] = {
    Zlib("zlib_1", 1, Z_DEFAULT_STRATEGY),
    Zlib("zlib_2", 2, Z_DEFAULT_STRATEGY),
    Zlib("zlib_3", 3, Z_DEFAULT_STRATEGY),
    Zlib("zlib_4", 4, Z_DEFAULT_STRATEGY),
    Zlib("zlib_5", 5, Z_DEFAULT_STRATEGY),
    Zlib("zlib_6", 6, Z_DEFAULT_STRATEGY),
    Zlib("zlib_7", 7, Z_DEFAULT_STRATEGY),
    Zlib("zlib_8", 8, Z_DEFAULT_STRATEGY),
    Zlib("zlib_9", 9, Z_DEFAULT_STRATEGY),
    Zlib("zlib_9_filtered", 9, Z_FILTERED),
    Zlib("zlib_huffman_only", 9, Z_HUFFMAN_ONLY),
    Zlib("zlib_6_rle", 6, Z_RLE),
    Zlib("zlib_6_fixed", 6, Z_FIXED),
    Zlib("zlib_9_fixed", 9, Z_FIXED),
    Archiver("info_zip_1", {"zip", "-q", "-X", "-j", "-1", "{a}", "{m}"}),
    Archiver("info_zip_6", {"zip", "-q", "-X", "-j", "-6", "{a}", "{m}"}),
    Archiver("info_zip_9", {"zip", "-q", "-X", "-j", "-9", "{a}", "{m}"}),
    Archiver("seven_zip", {"7z", "a", "-tzip", "-bd", "-bso0", "{a}", "{m}"}),
    Archiver("seven_zip_9", {"7z", "a", "-tzip", "-mx=9", "-bd", "-bso0", "{a}", "{m}"}),
    // Zopfli's deflate, through advzip: an archive made by Info-ZIP, then
    // deflated again at advzip's best.
    {"advzip_zopfli",
     [](const fs::path& map, const fs::path& folder) {
       const fs::path archive = folder / "made.zip";
       // The order matters: zip first makes an archive with the map merely stored, then advzip
       // rewrites that same file in place.
       for (const std::vector<std::string>& argv :
            {std::vector<std::string>{"zip", "-q", "-X", "-j", "-0", archive, map},
             std::vector<std::string>{"advzip", "-z", "-4", "-i", "3", archive}}) {
         const ProcessResult made = RunProcess(argv);
         if (made.exit_status != 0) throw std::runtime_error(argv[0] + " failed: " + made.err);
       }
       return ReadRawEntries(archive).at(0).data;
     }},
    Archiver("python_zipfile",
             {"/usr/bin/python3", "-c",
              "import sys, zipfile\n"
              "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z: z.write(sys.argv[2], 'map.bsp')",
              "{a}", "{m}"}),
};

INSTANTIATE_TEST_SUITE_P(Streams, SpliceByCompressor, testing::ValuesIn(kCompressors), CaseName());

}  // namespace
}  // namespace zarnik::test
