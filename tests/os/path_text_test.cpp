/*
 * Checks that text turned into a path and back keeps its bytes, over plain, spaced, non-Latin and
 * empty names, and on POSIX over bytes that are not UTF-8.
 */
#include "engine/os/path_text.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace zarnik {
namespace {

struct PathTextCase {
  std::string name;
  std::string text;  // UTF-8, or on POSIX any bytes
};

std::ostream& operator<<(std::ostream& out, const PathTextCase& c) { return out << c.name; }

class PathTextRoundTrip : public testing::TestWithParam<PathTextCase> {};

TEST_P(PathTextRoundTrip, KeepsEveryByteBothWays) {
  const PathTextCase& c = GetParam();
  const std::filesystem::path path = os::PathFromText(c.text);
  // Looks at the path without PathText, so that two conversions wrong in opposite ways cannot
  // cancel out. The copy by iterators is needed because char8_t strings do not convert to
  // std::string.
  const std::u8string as_utf8 = path.u8string();
  EXPECT_EQ(std::string(as_utf8.begin(), as_utf8.end()), c.text);
  EXPECT_EQ(os::PathText(path), c.text);
  EXPECT_EQ(os::PathFromText(os::PathText(path)), path);
}

std::vector<PathTextCase> Cases() {
  std::vector<PathTextCase> cases{
      {"Ascii", "maps/q3dm17.bsp"},
      {"Space", "my maps/q3 port.bsp"},
      {"Cyrillic", "карты/карта.bsp"},
      {"Cjk", "地图/地図.bsp"},
      {"Empty", ""},
  };
#ifndef _WIN32
  // A POSIX path is bytes, not necessarily UTF-8.
  cases.push_back({"InvalidUtf8Bytes", "caf\xe9/\xff\xfe.bsp"});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, PathTextRoundTrip, testing::ValuesIn(Cases()), test::CaseName());

}  // namespace
}  // namespace zarnik
