// zarnik-cli --revert and --info on a few maps of each kind.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "cli/cli_runner.h"
#include "support/files.h"
#include "support/map_bytes.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// Runs zarnik-cli on small maps built in a temporary folder and compares its exit status, its
// exact output and the files it leaves behind. The first test goes from a dry run to a real
// --revert over the same files, so the dry run must leave them untouched for the second run to
// find work. The second covers --info, which only reads: its report, its failures and the file
// time it must not disturb.
TEST(Cli, RevertTurnsOnlyUpgradedVersion46MapsBack) {
  const TempDir dir;
  WriteFile(dir / "a.bsp", MapBytes("IBSP", 47, 17));
  WriteFile(dir / "b.bsp", QuakeLiveMapBytes());
  WriteFile(dir / "c.bsp", MapBytes("IBSP", 46, 17));
  const std::vector<std::string> args{"--revert", dir / "a.bsp", dir / "b.bsp", dir / "c.bsp"};
  const std::string rest = "unchanged " + (dir / "b.bsp").string() + " (not an upgraded version 46 map)\n" +
                           "unchanged " + (dir / "c.bsp").string() + " (already version 46)\n";

  // The option goes into a copy, because the real run below needs the same arguments without it.
  std::vector<std::string> dry_args = args;
  dry_args.insert(dry_args.begin(), "-n");
  const ProcessResult dry_run = RunCli(dry_args);
  EXPECT_EQ(dry_run.out,
            "would revert " + (dir / "a.bsp").string() + "\n" + rest + "1 would be reverted, 2 unchanged, 0 failed\n");
  EXPECT_EQ(ReadFile(dir / "a.bsp"), MapBytes("IBSP", 47, 17));

  const ProcessResult result = RunCli(args);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "reverted  " + (dir / "a.bsp").string() + "\n" + rest + "1 reverted, 2 unchanged, 0 failed\n");
  EXPECT_EQ(ReadFile(dir / "a.bsp"), MapBytes("IBSP", 46, 17));
  EXPECT_EQ(ReadFile(dir / "b.bsp"), QuakeLiveMapBytes());
}

TEST(Cli, InfoTellsWhatEachFileIsAndFailsOnDamage) {
  const TempDir dir;
  const fs::path root = dir / "maps";
  fs::create_directory(root);
  std::string broken = MapBytes("IBSP", 46, 17);
  // Lump 10 now claims bytes 144 to 1144 of a file of 432, which is the damage the report below
  // spells out.
  SetLump(broken, 10, 144, 1000);
  WriteFile(root / "a.bsp", MapBytes("IBSP", 46, 17));
  WriteFile(root / "b.bsp", broken);
  WriteFile(root / "c.bsp", "notes");
  // A day-old time makes a rewrite visible, since writing would stamp the file with the present.
  const auto old_time = fs::last_write_time(root / "a.bsp") - std::chrono::hours(24);
  fs::last_write_time(root / "a.bsp", old_time);

  const ProcessResult result = RunCli({"--info", "-r", root, dir / "missing.bsp"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out,
            (root / "a.bsp").string() + ": IBSP version 46, 17 lumps: Quake III Arena format, can be upgraded\n" +
                (root / "b.bsp").string() +
                ": IBSP version 46, 17 lumps: damaged: lump 10 (drawverts) ends at byte 1144, past the end of the "
                "file (432 bytes); can be upgraded, but --revert will not undo it\n" +
                (root / "c.bsp").string() + ": not a map\n");
  EXPECT_EQ(result.err, "zarnik-cli: " + (dir / "missing.bsp").string() + ": No such file or directory\n");
  EXPECT_EQ(fs::last_write_time(root / "a.bsp"), old_time);

  // Being no map is an answer and not a failure, so these two files alone still exit with 0.
  EXPECT_EQ(RunCli({"-i", root / "a.bsp", root / "c.bsp"}).exit_status, 0);
  EXPECT_EQ(RunCli({"-i", "-q", root}).out, "");
}

}  // namespace
}  // namespace zarnik::test
