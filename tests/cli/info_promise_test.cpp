// What --info says of a file beside what the upgrade and the revert then
// do to it: "can be upgraded" exactly when the upgrade changes the file, and
// "--revert will not undo it" exactly when the revert then does not give the
// file back, over files that look like maps in every odd way.

#include <gtest/gtest.h>

#include <string>

#include "cli/cli_runner.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/map_bytes.h"

namespace zarnik::test {
namespace {

using namespace std::string_literals;

struct OddFile {
  std::string name;
  std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const OddFile& c) { return out << c.name; }

std::string Damaged() {
  std::string map = MapBytes("IBSP", 46, 17);
  SetLump(map, 3, 144, 100000);
  return map;
}

std::string Version46(std::string map) {
  map[4] = '.';
  return map;
}

class InfoPromise : public testing::TestWithParam<OddFile> {};

TEST_P(InfoPromise, InfoSaysWhatTheUpgradeAndTheRevertDo) {
  const OddFile& c = GetParam();
  const TempDir dir;
  const std::string path = dir / "map.bsp";
  WriteFile(path, c.bytes);

  const ProcessResult info = RunCli({"-i", path});
  ASSERT_EQ(RunCli({"-q", path}).exit_status, 0);
  const bool upgraded = ReadFile(path) != c.bytes;
  ASSERT_EQ(RunCli({"-q", "--revert", path}).exit_status, 0);
  const bool given_back = ReadFile(path) == c.bytes;

  SCOPED_TRACE(info.out);
  EXPECT_EQ(info.out.find("can be upgraded") != std::string::npos, upgraded);
  EXPECT_EQ(info.out.find("--revert will not undo it") != std::string::npos, upgraded && !given_back);
  // --info fails exactly on damage.
  EXPECT_EQ(info.exit_status, info.out.find("damaged") != std::string::npos ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, InfoPromise,
                         testing::ValuesIn(std::vector<OddFile>{
                             {"Version46", MapBytes("IBSP", 46, 17)},
                             {"CompilerText",
                              MapBytesFrom(46, 200, "I LOVE MY Q3MAP2 2.5.17 on Wed Oct 22 11:05:21 2008\n)\0"s)},
                             {"Empty18thLump", Empty18thLumpMapBytes(46)},
                             {"DataPaddedToStartAt160", MapBytesFrom(46, 160)},
                             {"EveryLumpEmpty", EveryLumpEmptyMapBytes(46)},
                             {"FirstLumpEmpty", FirstLumpEmptyMapBytes(46)},
                             {"UpgradesIntoQuakeLive", Version46(QuakeLiveMapBytes())},
                             {"Damaged", Damaged()},
                             {"DirectoryCutShort", "IBSP.\0\0\0"s + std::string(20, '\0')},
                             {"OldSignatureAlone", "IBSP."},
                             {"SixBytes", "IBSP.x"},
                             {"SevenBytes", "IBSP.\0\0"s},
                             {"UnknownVersionBehindOldSignature", "IBSP.xyz and more"},
                             {"Version47", MapBytes("IBSP", 47, 17)},
                             {"QuakeLive", QuakeLiveMapBytes()},
                             {"LowerCase", "ibsp.\0\0\0"s + std::string(200, 'x')},
                             {"FourBytes", "IBSP"},
                             {"Empty", ""},
                             {"Text", "notes about maps"},
                         }),
                         CaseName());

}  // namespace
}  // namespace zarnik::test
