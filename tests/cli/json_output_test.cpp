// zarnik-cli --json: one JSON object a line for each file and map, failures
// included, on standard output alone, and a last one with the tally.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/files.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// Parsing throws on a line that is not JSON, so stray text on standard output fails the calling
// test. Splitting at newlines works because JSON escapes those inside a path.
std::vector<nlohmann::json> Lines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(CliJson, TellsEveryFileOnALineOfItsOwnWithTheTallyLast) {
  const TempDir dir;
  WriteFile(dir / "a.bsp", kMap46);
  WriteFile(dir / "b\nc.bsp", kMap47);
  const fs::path odd = dir / "\xff.bsp";
  WriteFile(odd, kMap46);

  // One file for each outcome, and two awkward names: one with a newline, one with a byte that is
  // not UTF-8. The missing file makes the exit status 1, but its message belongs in the JSON, so
  // standard error stays empty.
  const ProcessResult result = RunCli({"--json", dir / "a.bsp", dir / "b\nc.bsp", odd, dir / "missing.bsp"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "");
  const std::vector<nlohmann::json> lines = Lines(result.out);
  // Four files and the tally. This has to be an ASSERT, since the checks below index into the
  // vector.
  ASSERT_EQ(lines.size(), 5u) << result.out;
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"path":")" + (dir / "a.bsp").string() +
                                            R"(","outcome":"upgraded","version_before":46,"version_after":47})"));
  EXPECT_EQ(lines[1].at("path"), (dir / "b\nc.bsp").string());
  EXPECT_EQ(lines[1].at("outcome"), "unchanged");
  EXPECT_EQ(lines[1].at("reason"), "already version 47");
  // Not UTF-8: told as text, and exactly in hex beside it.
  EXPECT_EQ(lines[2].at("path_bytes").get<std::string>().substr(2 * dir.path().string().size()), "2fff2e627370");
  EXPECT_EQ(lines[2].at("outcome"), "upgraded");
  EXPECT_EQ(lines[3].at("outcome"), "failed");
  // The file could not be opened, so no version is known.
  EXPECT_TRUE(lines[3].at("version_before").is_null());
  EXPECT_EQ(lines[3].at("reason"), "No such file or directory");
  // Changed counts a.bsp and the file with the odd name; the missing one is the failure.
  EXPECT_EQ(lines[4], nlohmann::json::parse(R"({"summary":{"change":"upgrade","dry_run":false,"changed":2,)"
                                            R"("unchanged":1,"failed":1,"packs_patched_in_place":0,)"
                                            R"("packs_rewritten":0}})"));
  // The replacement character is for display only: the file itself was opened and upgraded by its
  // exact bytes.
  EXPECT_EQ(ReadFile(odd), kMap47);
}

TEST(CliJson, ADryRunRevertTellsWhatItWouldDo) {
  const TempDir dir;
  WriteFile(dir / "a.bsp", kMap47);
  const ProcessResult result = RunCli({"--json", "--revert", "--dry-run", dir / "a.bsp"});
  const std::vector<nlohmann::json> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  // A 13-byte file is no whole map: a revert leaves it.
  EXPECT_EQ(lines[0].at("outcome"), "unchanged");
  // The tally names the change asked for, even when no file was changed.
  EXPECT_EQ(lines[1].at("summary").at("change"), "revert");
  EXPECT_EQ(lines[1].at("summary").at("dry_run"), true);
}

// Status 2 sets a refused combination of options apart from the 1 that a failed file gives, so the
// absence of x.bsp cannot pass for the refusal.
TEST(CliJson, GoesNotWithInfo) {
  const ProcessResult result = RunCli({"--json", "--info", "x.bsp"});
  EXPECT_EQ(result.exit_status, 2) << result.out;
}

}  // namespace
}  // namespace zarnik::test
