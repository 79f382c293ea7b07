/*
 * Builds JSON lines from plain values and parses them back with nlohmann::json, so the tests judge
 * the meaning of a line and not its spacing or key order. Names get the most attention: a path may
 * hold newlines or bytes that are not UTF-8, yet its line must stay a single one and lose nothing.
 * The remaining tests cover unknown versions, the reason and the closing tally.
 */
#include "cli/json_lines.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace zarnik::cli {
namespace {

struct NameCase {
  std::string name;
  std::string path;                       // arrange: the path's bytes
  std::optional<std::string> entry;       // and an entry's, for a map in a pack
  // Differs from path only where bytes are not UTF-8; those come back as the replacement character
  // U+FFFD.
  std::string path_text;                  // check: the "path" read back
  std::optional<std::string> path_bytes;  // and "path_bytes", there only for a name that is not UTF-8
  std::optional<std::string> entry_bytes;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.name; }

class JsonName : public testing::TestWithParam<NameCase> {};

TEST_P(JsonName, IsOneLineThatReadsBackAsTextAndExactBytes) {
  const NameCase& c = GetParam();
  // The empty reason at the end stands for none, and its key is then left out.
  const std::string line = JsonLine({c.path, c.entry, "upgraded", 46, 47, ""});
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  // Parsing throws on malformed JSON, which fails the test.
  const nlohmann::json read = nlohmann::json::parse(line);
  EXPECT_EQ(read.at("path"), c.path_text);
  EXPECT_EQ(read.contains("path_bytes"), c.path_bytes.has_value());
  // value() gives "" for a missing key, so the contains() check before it is what tells a missing
  // key from an empty one.
  EXPECT_EQ(read.value("path_bytes", ""), c.path_bytes.value_or(""));
  EXPECT_EQ(read.contains("entry"), c.entry.has_value());
  EXPECT_EQ(read.contains("entry_bytes"), c.entry_bytes.has_value());
  EXPECT_EQ(read.value("entry_bytes", ""), c.entry_bytes.value_or(""));
  EXPECT_EQ(read.at("outcome"), "upgraded");
  EXPECT_EQ(read.at("version_before"), 46);
  EXPECT_EQ(read.at("version_after"), 47);
  EXPECT_FALSE(read.contains("reason"));
}

// The name in NotUtf8 is ff 61 2e 62 73 70 in bytes, which gives the hex "ff612e627370", while its
// text shows ef bf bd for the ff. Its literal is split because a hex escape takes in all hex
// digits that follow, and the 'a' would become part of it. In EntryNotUtf8 only the entry gets a
// bytes key, as the pack's own path is valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonName,
    testing::ValuesIn(std::vector<NameCase>{
        {"Plain", "maps/q3dm17.bsp", std::nullopt, "maps/q3dm17.bsp", std::nullopt, std::nullopt},
        {"NewlineAndEscape", "a\nb\x1b[31m.bsp", std::nullopt, "a\nb\x1b[31m.bsp", std::nullopt, std::nullopt},
        {"Cyrillic", "\xd0\xba\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.bsp", std::nullopt,
         "\xd0\xba\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.bsp", std::nullopt, std::nullopt},
        {"NotUtf8",
         "\xff"
         "a.bsp",
         std::nullopt,
         "\xef\xbf\xbd"
         "a.bsp",
         "ff612e627370", std::nullopt},
        {"EntryNotUtf8", "pack.pk3", std::string("maps/\xe9.bsp"), "pack.pk3", std::nullopt, "6d6170732fe92e627370"},
    }),
    zarnik::test::CaseName{});

// The two {} are versions without a value. Their keys stay in the line as null, unlike an empty
// reason, whose key is dropped.
TEST(JsonLine, UnknownVersionsAreNullAndAReasonIsGiven) {
  const nlohmann::json read = nlohmann::json::parse(JsonLine({"x.bsp", std::nullopt, "failed", {}, {}, "locked"}));
  EXPECT_TRUE(read.at("version_before").is_null());
  EXPECT_TRUE(read.at("version_after").is_null());
  EXPECT_EQ(read.at("reason"), "locked");
}

TEST(JsonSummaryLine, HoldsTheTally) {
  const nlohmann::json read = nlohmann::json::parse(JsonSummaryLine({"upgrade", true, 3, 2, 1, 1, 0}));
  EXPECT_EQ(read, nlohmann::json::parse(
                      R"({"summary":{"change":"upgrade","dry_run":true,"changed":3,"unchanged":2,"failed":1,)"
                      R"("packs_patched_in_place":1,"packs_rewritten":0}})"));
}

}  // namespace
}  // namespace zarnik::cli
