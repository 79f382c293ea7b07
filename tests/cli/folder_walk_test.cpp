// zarnik-cli -r: the maps of a tree, in any case of .bsp, without leaving
// it; links are passed over and named, folders that cannot be read are
// failures of their own, and the walk goes on.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/unprivileged_cli.h"
#include "support/files.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// Builds a tree where names, not contents, decide what the walk takes: the files it must pass over
// hold a version 46 map too, so a wrong pick would change their bytes.
TEST(Cli, RecursivePicksMapsOfAnyCaseAndStaysInTheTree) {
  const TempDir dir;
  const fs::path root = dir / "maps";
  fs::create_directories(root / "sub");
  // A folder named like a map is still walked as a folder, and d.bsp inside it is upgraded.
  fs::create_directories(root / "folder.bsp");
  fs::create_directories(dir / "outside");
  WriteFile(root / "a.bsp", kMap46);
  WriteFile(root / "B.BSP", kMap46);
  WriteFile(root / "sub" / "c.Bsp", kMap47);
  WriteFile(root / "folder.bsp" / "d.bsp", kMap46);
  WriteFile(root / "notes.txt", kMap46);
  WriteFile(root / "map.bsp.bak", kMap46);
  WriteFile(dir / "outside" / "e.bsp", kMap46);
  // Given by name on the command line, so it is upgraded although it does not end in .bsp.
  WriteFile(dir / "single.map", kMap46);
  // A link to a folder is not followed, which keeps e.bsp outside untouched.
  fs::create_directory_symlink(dir / "outside", root / "link");
  ::mkfifo((root / "pipe.bsp").c_str(), 0666);

  // The walk passes over pipe.bsp in silence: no error and no count. The dry run test names such a
  // pipe directly, and there it is a failure.
  const ProcessResult result = RunCli({"--recursive", root, dir / "single.map"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  // Within the tree the order is by byte value, so "B.BSP" comes before "a.bsp". The path named
  // second follows after the whole tree.
  EXPECT_EQ(result.out, "upgraded  " + (root / "B.BSP").string() + "\n" +                                   //
                            "upgraded  " + (root / "a.bsp").string() + "\n" +                               //
                            "upgraded  " + (root / "folder.bsp" / "d.bsp").string() + "\n" +                //
                            "unchanged " + (root / "sub" / "c.Bsp").string() + " (already version 47)\n" +  //
                            "upgraded  " + (dir / "single.map").string() + "\n" +                           //
                            "4 upgraded, 1 unchanged, 0 failed\n");
  for (const fs::path& untouched : {root / "notes.txt", root / "map.bsp.bak", dir / "outside" / "e.bsp"}) {
    EXPECT_EQ(ReadFile(untouched), kMap46) << untouched;
  }
}

// As chmod -R and chown -R: a link met in the walk is never followed, to a
// file no more than to a folder, so that a run as root over a user's tree
// changes nothing outside it; each one named as a map is said to be passed.
TEST(Cli, RecursiveNamesEveryLinkNamedAsAMapAndFollowsNone) {
  const TempDir dir;
  const fs::path root = dir / "maps";
  fs::create_directories(root);
  fs::create_directories(dir / "outside");
  WriteFile(root / "a.bsp", kMap46);
  WriteFile(dir / "outside" / "e.bsp", kMap46);
  fs::create_symlink(dir / "outside" / "e.bsp", root / "elsewhere.bsp");
  fs::create_symlink(root / "a.bsp", root / "same.BSP");
  fs::create_symlink(dir / "missing", root / "gone.pk3");
  fs::create_symlink(dir / "missing", root / "gone.txt");

  const std::string skipped = " (a symbolic link, which -r does not follow)\n";
  const ProcessResult result = RunCli({"-r", root});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "upgraded  " + (root / "a.bsp").string() + "\n" +                 //
                            "skipped   " + (root / "elsewhere.bsp").string() + skipped +  //
                            "skipped   " + (root / "gone.pk3").string() + skipped +       //
                            "skipped   " + (root / "same.BSP").string() + skipped);
  EXPECT_EQ(ReadFile(dir / "outside" / "e.bsp"), kMap46);

  const ProcessResult info = RunCli({"--info", "-r", root});
  EXPECT_NE(info.out.find((root / "elsewhere.bsp").string() + ": skipped" + skipped), std::string::npos) << info.out;
  // A link named on the command line is followed, as it always was.
  EXPECT_EQ(RunCli({root / "elsewhere.bsp"}).out, "upgraded  " + (root / "elsewhere.bsp").string() + "\n");
  EXPECT_EQ(ReadFile(dir / "outside" / "e.bsp"), kMap47);
}

TEST(Cli, RecursiveOverATreeWithoutMapsSaysSo) {
  const TempDir dir;
  fs::create_directories(dir / "sub");
  WriteFile(dir / "sub" / "notes.txt", kMap46);
  const ProcessResult result = RunCli({"-r", dir.path()});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "no maps found: no file below the folders named ends in .bsp or .pk3\n");
}

// As cp says "-r not specified": the refusal tells what -r would do, in
// every mode, for a folder named like a pack too, and leaves the maps below
// it as they are.
TEST(Cli, FolderWithoutRecursiveIsRefused) {
  const TempDir dir;
  fs::create_directories(dir / "maps.pk3");
  WriteFile(dir / "a.bsp", kMap46);
  const std::vector<std::vector<std::string>> runs{{}, {"--dry-run"}, {"--info"}, {"--revert"}};
  for (const std::vector<std::string>& options : runs) {
    for (const fs::path& folder : {dir.path(), dir / "maps.pk3"}) {
      std::vector<std::string> args = options;
      args.push_back(folder);
      const ProcessResult result = RunCli(args);
      EXPECT_EQ(result.exit_status, 1) << testing::PrintToString(args);
      EXPECT_EQ(result.err, "zarnik-cli: " + folder.string() + ": Is a directory (-r does the maps below it)\n")
          << testing::PrintToString(args);
      EXPECT_EQ(result.out, "") << testing::PrintToString(args);
    }
  }
  EXPECT_EQ(ReadFile(dir / "a.bsp"), kMap46);
}

TEST_F(CliUnprivileged, UnreadableFolderIsReportedAndTheWalkGoesOn) {
  const fs::path root = dir_ / "maps";
  fs::create_directories(root / "locked");
  fs::create_directories(root / "open");
  WriteFile(root / "locked" / "x.bsp", kMap46);
  WriteFile(root / "open" / "y.bsp", kMap46);
  // Modes are opened explicitly, so that the folder "locked" is the only obstacle for the run.
  fs::permissions(root, fs::perms::all);
  fs::permissions(root / "open", fs::perms::all);
  fs::permissions(root / "open" / "y.bsp", fs::perms::all);
  // Comes after x.bsp is written, because a folder without permissions would refuse the new file
  // to an ordinary user.
  fs::permissions(root / "locked", fs::perms::none);

  const ProcessResult result = Run({"-r", root});
  EXPECT_EQ(result.exit_status, 1);
  // The folder itself is the one failure. x.bsp is not mentioned, since the walk could not list
  // it.
  EXPECT_EQ(result.err, "zarnik-cli: " + (root / "locked").string() + ": Permission denied\n");
  EXPECT_EQ(result.out, "upgraded  " + (root / "open" / "y.bsp").string() + "\n1 upgraded, 0 unchanged, 1 failed\n");
  // "locked" sorts before "open", so this upgrade shows the walk continuing past the error.
  EXPECT_EQ(ReadFile(root / "open" / "y.bsp"), kMap47);
}

}  // namespace
}  // namespace zarnik::test
