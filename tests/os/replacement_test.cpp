// How a rewritten archive takes the old one's place: through a symbolic
// link, not over hard links, under a short temporary name, and without a
// temporary file left behind when the run is ended half-way.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_runner.h"
#include "support/case_name.h"
#include "support/files.h"
#include "zip/archive_tools.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kMap{"maps/q3dm17.bsp"};

TEST(ArchiveReplacement, ThroughASymbolicLinkTheLinkStaysAndItsTargetIsRewritten) {
  const TempDir dir;
  fs::create_directories(dir / "packs");
  fs::create_directories(dir / "links");
  MakeArchive("deflated map", dir / "packs" / "pack.pk3");
  fs::copy_file(dir / "packs" / "pack.pk3", dir / "original.zip");
  fs::create_symlink("../packs/pack.pk3", dir / "links" / "x.pk3");

  const ProcessResult result = RunCli({dir / "links" / "x.pk3"});
  EXPECT_EQ(result.out, "upgraded  " + (dir / "links" / "x.pk3").string() + ":maps/q3dm17.bsp\n") << result.err;
  EXPECT_TRUE(fs::is_symlink(dir / "links" / "x.pk3"));
  EXPECT_EQ(fs::read_symlink(dir / "links" / "x.pk3"), "../packs/pack.pk3");
  EXPECT_EQ(OtherToolsOnRewritten(dir / "original.zip", dir / "packs" / "pack.pk3", "upgrade", kMap), "");
  EXPECT_EQ(FolderListing(dir / "packs"), std::vector<std::string>{"pack.pk3"});
  EXPECT_EQ(FolderListing(dir / "links"), std::vector<std::string>{"x.pk3"});
}

TEST(ArchiveReplacement, HardLinkedArchiveIsRefusedAndTheDryRunSaysSo) {
  const TempDir dir;
  MakeArchive("deflated map", dir / "pack.pk3");
  fs::create_hard_link(dir / "pack.pk3", dir / "other.pk3");
  const std::string before = ReadFile(dir / "pack.pk3");

  const std::string refused = "zarnik-cli: " + (dir / "pack.pk3").string() +
                              ": it has 2 names (hard links), and a rewrite would leave the others with the old "
                              "archive\n";
  EXPECT_EQ(RunCli({"--dry-run", dir / "pack.pk3"}).err, refused);
  const ProcessResult real = RunCli({dir / "pack.pk3"});
  EXPECT_EQ(real.err, refused);
  EXPECT_EQ(real.exit_status, 1);
  EXPECT_EQ(fs::hard_link_count(dir / "pack.pk3"), 2u);
  EXPECT_EQ(ReadFile(dir / "other.pk3"), before);
  EXPECT_EQ(FolderListing(dir.path()), (std::vector<std::string>{"other.pk3", "pack.pk3"}));
}

TEST(ArchiveReplacement, ANameAsLongAsTheSystemAllowsIsRewritten) {
  const TempDir dir;
  const fs::path archive = dir / (std::string(251, 'p') + ".pk3");  // 255 bytes
  MakeArchive("stored map", archive);
  const ProcessResult result = RunCli({"--dry-run", archive});
  EXPECT_EQ(result.out, "would upgrade " + archive.string() + ":maps/q3dm17.bsp\n") << result.err;
  EXPECT_EQ(RunCli({archive}).out, "upgraded  " + archive.string() + ":maps/q3dm17.bsp\n");
}

// What is in the way of the rewrite's temporary file, and what a run then
// says; nothing there is removed but a file an earlier run left, and every
// run says the same until the user has moved it.
struct InTheWayCase {
  std::string name;
  std::string arrange;  // a shell command; $T is the temporary name, $F the pack's folder
  std::string said;     // check: the reason zarnik-cli gives
};

std::ostream& operator<<(std::ostream& out, const InTheWayCase& c) { return out << c.name; }

class InTheWay : public testing::TestWithParam<InTheWayCase> {};

std::string NamingTheTemporary(std::string text, const std::string& temporary) {
  const std::size_t at = text.find("$T");
  return at == std::string::npos ? text : text.replace(at, 2, temporary);
}

TEST_P(InTheWay, IsReportedWithWhatToDoAndLeftAsItIs) {
  const InTheWayCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "chattr needs root";
  const TempDir dir;
  const fs::path folder = dir / "packs";
  fs::create_directory(folder);
  const fs::path pack = folder / "pack.pk3";
  MakeArchive("deflated map", pack);
  const std::string before = ReadFile(pack);
  struct stat info {};
  ASSERT_EQ(::stat(pack.c_str(), &info), 0);
  std::ostringstream number;
  number << std::hex << info.st_ino;
  const std::string temporary = ".zarnik-" + number.str();
  if (RunProcess({"sh", "-c", "T=\"$1\" F=\"$2\"; " + c.arrange, "sh", (folder / temporary).string(), folder})
          .exit_status != 0) {
    GTEST_SKIP() << "this file system takes no such attribute";
  }
  const std::vector<std::string> listing = FolderListing(folder);

  for (int run = 0; run < 2; ++run) {
    const ProcessResult result = RunCli({pack});
    EXPECT_EQ(result.exit_status, 1) << result.out;
    EXPECT_EQ(result.err, "zarnik-cli: " + pack.string() + ": " + NamingTheTemporary(c.said, temporary) + "\n");
  }
  EXPECT_TRUE(ReadFile(pack) == before);
  EXPECT_EQ(FolderListing(folder), listing);
  RunProcess({"chattr", "-R", "-i", "-a", folder});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InTheWay,
    testing::ValuesIn(std::vector<InTheWayCase>{
        {"AFolder", "mkdir \"$T\"",
         "the name $T beside it, which its rewrite needs, is taken by a folder that this program did not leave; move "
         "it "
         "away and try again"},
        {"ALink", "ln -s /etc/passwd \"$T\"",
         "the name $T beside it, which its rewrite needs, is taken by a symbolic link that this program did not leave; "
         "move it away and try again"},
        {"AnotherUsersFile", "touch \"$T\" && chown 65534 \"$T\"",
         "the name $T beside it, which its rewrite needs, is taken by a file of another user that this program did not "
         "leave; move it away and try again"},
        {"ALeftoverThatCannotBeRemoved", "touch \"$T\" && chattr +i \"$T\"",
         "a file an earlier run left beside it, $T, cannot be removed (Operation not permitted); remove it and try "
         "again"},
        {"AnAppendOnlyFolder", "chattr +a \"$F\"",
         "its folder is append-only (as lsattr shows it), so no new version can take its place"},
    }),
    CaseName{});

struct EndingCase {
  std::string name;
  int signal;       // arrange: sent while the new archive is being written...
  bool just_made;   // ...or the moment its temporary file has been made
  bool left_there;  // check: whether the temporary file outlives the run (only SIGKILL cannot be caught)
};

std::ostream& operator<<(std::ostream& out, const EndingCase& c) { return out << c.name; }

class EndedMidRewrite : public testing::TestWithParam<EndingCase> {};

bool HasTemporaryFile(const fs::path& folder) { return FolderListing(folder).size() > 1; }

TEST_P(EndedMidRewrite, LeavesTheArchiveWholeAndTheNextRunClean) {
  const EndingCase& c = GetParam();
  const TempDir dir;
  const fs::path archive = dir / "pack.pk3";
  MakeArchive("deflated map", archive);
  fs::copy_file(archive, dir / "original.zip");
  fs::create_directory(dir / "packs");
  fs::rename(archive, dir / "packs" / "pack.pk3");
  const fs::path pack = dir / "packs" / "pack.pk3";

  // Slow reads of the archive keep the rewrite going for seconds; or the
  // run stops for seconds once the temporary file is made, before anything
  // else is done with it.
  const StartedProcess run =
      StartProcess({ZARNIK_CLI, pack},
                   {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY},
                    {"ZARNIK_FAULT_TARGET", c.just_made ? ".zarnik-" : "packs/pack.pk3"},
                    {c.just_made ? "ZARNIK_MADE_DELAY_MS" : "ZARNIK_READ_DELAY_MS", c.just_made ? "3000" : "100"}});
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!HasTemporaryFile(dir / "packs") && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(HasTemporaryFile(dir / "packs")) << "the rewrite never began";
  ::kill(run.pid, c.signal);
  const ProcessResult ended = WaitForProcess(run);
  EXPECT_EQ(ended.exit_status, -1) << "not ended by the signal: " << ended.err;
  EXPECT_EQ(ReadFile(pack), ReadFile(dir / "original.zip"));
  EXPECT_EQ(HasTemporaryFile(dir / "packs"), c.left_there);

  // What a killed run left is removed, and said to be.
  std::string removed;
  if (c.left_there)
    removed =
        "removed   " + TemporaryIn(dir / "packs").string() + " (left behind by an earlier run that was cut off)\n";
  EXPECT_EQ(RunCli({pack}).out, removed + "upgraded  " + pack.string() + ":maps/q3dm17.bsp\n");
  EXPECT_EQ(FolderListing(dir / "packs"), std::vector<std::string>{"pack.pk3"});
  EXPECT_EQ(OtherToolsOnRewritten(dir / "original.zip", pack, "upgrade", kMap), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, EndedMidRewrite,
                         testing::ValuesIn(std::vector<EndingCase>{
                             {"Interrupt", SIGINT, false, false},
                             {"Terminate", SIGTERM, false, false},
                             {"HangUp", SIGHUP, false, false},
                             {"InterruptTheMomentTheFileIsMade", SIGINT, true, false},
                             {"KilledTheNextRunRemovesWhatWasLeft", SIGKILL, false, true},
                         }),
                         CaseName{});

}  // namespace
}  // namespace zarnik::test
