// Folders nested deeper than PATH_MAX, whose files no single system call
// can name: made, looked at and removed one level at a time by the shell.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli_runner.h"
#include "support/files.h"
#include "zip/archive_tools.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// Runs the shell `script` in the deepest folder below `top`, `levels`
// folders of `name` down, creating them on the way: Python goes down one
// relative name at a time, where the shell's cd would track the whole path.
ProcessResult InDeepFolder(const fs::path& top, const std::string& name, int levels, const std::string& script) {
  const std::string descend =
      "import os, sys\n"
      "top, name, levels, script = sys.argv[1:]\n"
      "os.chdir(top)\n"
      "for _ in range(int(levels)):\n"
      "    os.makedirs(name, exist_ok=True)\n"
      "    os.chdir(name)\n"
      "os.execv('/bin/sh', ['sh', '-c', script, top])\n";
  return RunProcess({"/usr/bin/python3", "-c", descend, top.string(), name, std::to_string(levels), script});
}

TEST(DeepFolders, RecursiveReachesMapsAndArchivesBelowPathMax) {
  const TempDir dir;
  const std::string name(200, 'd');
  constexpr int kLevels = 25;  // over 5,000 bytes of path
  MakeArchive("stored map", dir / "pack.pk3");
  WriteFile(dir / "q.bsp", "IBSP.a deep map");
  ASSERT_EQ(InDeepFolder(dir.path(), name, kLevels, "mv \"$0/pack.pk3\" \"$0/q.bsp\" .").exit_status, 0);
  fs::path deep = dir.path();
  for (int i = 0; i < kLevels; ++i) deep /= name;

  const ProcessResult dry = RunCli({"--dry-run", "-r", dir.path()});
  EXPECT_EQ(dry.out, "would upgrade " + (deep / "pack.pk3").string() + ":maps/q3dm17.bsp\nwould upgrade " +
                         (deep / "q.bsp").string() + "\n2 would be upgraded, 0 unchanged, 0 failed\n")
      << dry.err;
  const ProcessResult real = RunCli({"-r", dir.path()});
  EXPECT_EQ(real.out, "upgraded  " + (deep / "pack.pk3").string() + ":maps/q3dm17.bsp\nupgraded  " +
                          (deep / "q.bsp").string() + "\n2 upgraded, 0 unchanged, 0 failed\n")
      << real.err;

  const ProcessResult found = InDeepFolder(dir.path(), name, kLevels,
                                           "ls -A && head -c 5 q.bsp && unzip -p pack.pk3 maps/q3dm17.bsp | head -c 5");
  EXPECT_EQ(found.out, "pack.pk3\nq.bsp\nIBSP/IBSP/");
  RunProcess({"rm", "-rf", dir / name});
}

}  // namespace
}  // namespace zarnik::test
