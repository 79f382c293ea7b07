// Root rewrites a pack in a folder that an ordinary user owns, while that
// user moves files under it to make root write somewhere else: each move is
// made as that user, with zarnik-cli stopped at the very step the move aims
// at (the fault library's ZARNIK_STOP_AT), so that the race is won every
// time. A file of root's outside the user's folder must come out of it byte
// for byte, owner and mode as it was, and the run must say what went wrong.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/files.h"
#include "support/processes.h"
#include "zip/archive_tools.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

bool IsRoot() { return ::geteuid() == 0; }

struct Owned {
  unsigned uid;
  unsigned gid;
  unsigned mode;
  bool operator==(const Owned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Owned& o) {
  return out << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}

Owned OwnerAndMode(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

void GiveToUser(const fs::path& path) {
  ASSERT_EQ(::lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId), 0) << path;
}

// What the user does, as that user: in their own folder every such move is
// theirs to make.
void AsTheUser(const std::function<void()>& move) {
  const std::string failed = RunUnprivileged([&] {
    try {
      move();
      return std::string();
    } catch (const std::exception& error) {
      return std::string(error.what());
    }
  });
  ASSERT_EQ(failed, "");
}

// The folders of one attack: the user's folder with the user's pack in a
// folder of its own, and root's folder with root's pack, which the attacker
// wants root to write to.
class AttackedRewrite : public testing::Test {
 protected:
  void SetUp() override {
    if (!IsRoot()) GTEST_SKIP() << "about root running on a user's files";
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(folder_);
    fs::create_directories(system_);
    GiveToUser(user_);
    GiveToUser(folder_);
    MakeArchive("stored map", pack_);
    GiveToUser(pack_);
    MakeArchive("deflated map", victim_);
    fs::permissions(victim_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    pack_before_ = ReadFile(pack_);
    victim_before_ = ReadFile(victim_);
  }

  // Runs root's zarnik-cli on the user's pack, stopped at `step` on a file
  // whose path holds `target` while the user makes `move`.
  ProcessResult RunMovingAt(const std::string& step, const std::string& target, const std::function<void()>& move,
                            std::vector<std::string> args = {}) {
    args.insert(args.begin(), ZARNIK_CLI);
    args.push_back(pack_);
    const StartedProcess run = StartProcess(
        args, {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY}, {"ZARNIK_STOP_AT", step}, {"ZARNIK_STOP_TARGET", target}});
    const bool stopped = WaitUntilStopped(run);
    if (stopped) {
      AsTheUser(move);
      ::kill(run.pid, SIGCONT);
    }
    ProcessResult result = WaitForProcess(run);
    EXPECT_TRUE(stopped) << "never came to " << step << " on " << target << ": " << result.out << result.err;
    return result;
  }

  void ExpectRootsPackUntouched() {
    EXPECT_TRUE(ReadFile(victim_) == victim_before_) << "root's pack was written to";
    EXPECT_EQ(OwnerAndMode(victim_), (Owned{0, 0, 0640}));
    EXPECT_EQ(FolderListing(system_), std::vector<std::string>{"p.pk3"});
  }

  const TempDir dir_;
  const fs::path user_ = dir_ / "user";
  const fs::path folder_ = user_ / "s";
  const fs::path pack_ = folder_ / "p.pk3";
  const fs::path system_ = dir_ / "system";
  const fs::path victim_ = system_ / "p.pk3";
  std::string pack_before_;
  std::string victim_before_;
};

// Swapped once the pack is open and locked, as it is read: a swap before
// the lock makes the path name root's pack, which the run then takes as the
// pack named, as it takes any link of a path it is given.
TEST_F(AttackedRewrite, FolderSwappedForALinkOnceThePackIsOpenIsNeverWrittenTo) {
  const ProcessResult result = RunMovingAt("read", "s/p.pk3", [&] {
    fs::rename(folder_, user_ / "s.old");
    fs::create_directory_symlink(system_, folder_);
  });
  EXPECT_EQ(result.exit_status, 1) << result.out;
  EXPECT_EQ(result.err, "zarnik-cli: " + pack_.string() +
                            ": it or its folder was moved or replaced while it was being upgraded; it is left as "
                            "it is\n");
  ExpectRootsPackUntouched();
  EXPECT_TRUE(ReadFile(user_ / "s.old" / "p.pk3") == pack_before_) << "the user's pack was changed";
  EXPECT_EQ(FolderListing(user_ / "s.old"), std::vector<std::string>{"p.pk3"});
}

struct TemporarySwapCase {
  std::string name;
  std::string step;               // arrange: where the temporary file is swapped for a link to root's pack
  std::vector<std::string> args;  // ...on a real run or a dry run
  std::string said;               // check: what the run says, "" for nothing on standard error
  bool pack_is_the_link;          // whether the swapped-in link took the pack's name
  bool taken_emptied;             // whether what was written is taken out of the file the user took
};

std::ostream& operator<<(std::ostream& out, const TemporarySwapCase& c) { return out << c.name; }

class TemporaryFileSwapped : public AttackedRewrite, public testing::WithParamInterface<TemporarySwapCase> {};

TEST_P(TemporaryFileSwapped, RootsPackIsNeitherGivenAwayNorWrittenNorPutInThePacksPlace) {
  const TemporarySwapCase& c = GetParam();
  const ProcessResult result = RunMovingAt(
      c.step, ".zarnik-",
      [&] {
        const fs::path temporary = TemporaryIn(folder_);
        if (temporary.empty()) throw std::runtime_error("no temporary file");
        fs::rename(temporary, user_ / "taken");
        fs::create_symlink(victim_, temporary);
      },
      c.args);
  ExpectRootsPackUntouched();
  if (c.said.empty()) {
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_EQ(result.exit_status, 1) << result.out;
    EXPECT_EQ(result.err.substr(0, result.err.find(": ", 12) + 2), "zarnik-cli: " + pack_.string() + ": ");
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
  if (c.pack_is_the_link) {
    EXPECT_TRUE(fs::is_symlink(pack_));
  } else {
    EXPECT_TRUE(ReadFile(pack_) == pack_before_) << "the user's pack was changed";
  }
  // The file the user took holds nothing but the user's own pack, if that.
  if (c.taken_emptied) {
    EXPECT_EQ(fs::file_size(user_ / "taken"), 0u);
  }
  EXPECT_EQ(OwnerAndMode(user_ / "taken").uid, kUnprivilegedId);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemporaryFileSwapped,
    testing::ValuesIn(std::vector<TemporarySwapCase>{
        {"OnceMade", "made", {}, "was taken by another file while it was written", false, true},
        {"OnceMadeInADryRun", "made", {"--dry-run"}, "", false, true},
        {"BeforeItIsFlushed", "fsync", {}, "was taken by another file while it was written", false, true},
        {"JustBeforeTheRename", "rename", {}, "another file was swapped in for its new version", true, false},
    }),
    CaseName{});

struct WriterCase {
  std::string name;
  std::function<void(const fs::path&)> write;  // arrange: what another program does to the pack meanwhile
};

std::ostream& operator<<(std::ostream& out, const WriterCase& c) { return out << c.name; }

class WrittenWhileRewritten : public AttackedRewrite, public testing::WithParamInterface<WriterCase> {};

TEST_P(WrittenWhileRewritten, ThePackKeepsTheWritersChangeAndTheRunSaysSo) {
  std::string after;
  const ProcessResult result = RunMovingAt("fsync", ".zarnik-", [&] { GetParam().write(pack_); });
  after = ReadFile(pack_);
  EXPECT_EQ(result.exit_status, 1) << result.out;
  EXPECT_EQ(result.err,
            "zarnik-cli: " + pack_.string() + ": changed while it was being upgraded; it is left as it is\n");
  EXPECT_NE(after, pack_before_) << "the writer's change was lost";
  EXPECT_EQ(FolderListing(folder_), std::vector<std::string>{"p.pk3"});
  ExpectRootsPackUntouched();
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenWhileRewritten,
                         testing::ValuesIn(std::vector<WriterCase>{
                             {"Appended", [](const fs::path& pack) { WriteFileAt(pack, fs::file_size(pack), "new"); }},
                             {"Truncated", [](const fs::path& pack) { fs::resize_file(pack, 100); }},
                             {"OverwrittenInPlace", [](const fs::path& pack) { WriteFileAt(pack, 30, "x"); }},
                         }),
                         CaseName{});

// -r over the user's folder, with a folder of it swapped for a link to
// root's folder between the walk and the open of a map it found there.
TEST_F(AttackedRewrite, AFolderSwappedAfterTheWalkLooksLeadsTheRunNowhereElse) {
  const fs::path map = folder_ / "x.bsp";
  const fs::path roots_map = system_ / "x.bsp";
  WriteFile(map, "IBSP.map body");
  GiveToUser(map);
  WriteFile(roots_map, "IBSP.map body");
  const StartedProcess run = StartProcess(
      {ZARNIK_CLI, "-r", user_},
      {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY}, {"ZARNIK_STOP_AT", "opening"}, {"ZARNIK_STOP_TARGET", "x.bsp"}});
  ASSERT_TRUE(WaitUntilStopped(run));
  AsTheUser([&] {
    fs::rename(folder_, user_ / "s.old");
    fs::create_directory_symlink(system_, folder_);
  });
  ::kill(run.pid, SIGCONT);
  const ProcessResult result = WaitForProcess(run);
  EXPECT_EQ(ReadFile(roots_map), "IBSP.map body");
  EXPECT_EQ(result.err, "zarnik-cli: " + map.string() +
                            ": Reached through a symbolic link below the folder being walked, which is not followed\n");
  EXPECT_EQ(result.out, "upgraded  " + pack_.string() + ":maps/q3dm17.bsp\n1 upgraded, 0 unchanged, 1 failed\n");
}

TEST_F(AttackedRewrite, ASignalAfterTheRenameEndsTheRunOnlyOnceItHasSaidWhatItDid) {
  const StartedProcess run = StartProcess(
      {ZARNIK_CLI, pack_},
      {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY}, {"ZARNIK_STOP_AT", "renamed"}, {"ZARNIK_STOP_TARGET", ".zarnik-"}});
  ASSERT_TRUE(WaitUntilStopped(run));
  ::kill(run.pid, SIGINT);
  ::kill(run.pid, SIGCONT);
  const ProcessResult result = WaitForProcess(run);
  EXPECT_EQ(result.exit_status, -1) << "not ended by the signal";
  EXPECT_EQ(result.out, "upgraded  " + pack_.string() + ":maps/q3dm17.bsp\n") << result.err;
  EXPECT_EQ(OwnerAndMode(pack_).uid, kUnprivilegedId);
  EXPECT_EQ(FolderListing(folder_), std::vector<std::string>{"p.pk3"});
}

}  // namespace
}  // namespace zarnik::test
