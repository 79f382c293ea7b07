// A file patched where it lies, kept safe by its journal: the patch itself;
// a run cut off at each write and each flush, after which the next run
// leaves the file as it was or as patched, and nothing beside it; what lies
// under the journal's name when it is not this program's, and a user's
// moves while root patches that user's file; a file system with little or
// no room left.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/os/file_error.h"
#include "engine/os/patch_journal.h"
#include "engine/os/patched_in_place.h"
#include "engine/os/platform_file.h"
#include "engine/os/replace_error.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/journal.h"
#include "support/processes.h"
#include "zip/archive_tools.h"

namespace zarnik::test {
namespace {

using namespace os;

namespace fs = std::filesystem;
using os::FileAccess;
using os::OpenFile;

bool IsRoot() { return ::geteuid() == 0; }

const std::string kOriginal = "PK\x03\x04 head IBSP. of the first map, its tail; IBSP. the second, and its end.";
// Three regions, out of order as a caller may give them.
const std::vector<PatchRegion> kRegions{{50, "the second", "THE SECOND"}, {10, "IBSP.", "IBSP/"}, {48, ".", "/"}};

std::string Patched() {
  std::string patched = kOriginal;
  for (const PatchRegion& region : kRegions) patched.replace(region.offset, region.after.size(), region.after);
  return patched;
}

struct stat StatOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) throw std::runtime_error("no " + path.string());
  return info;
}

// The journal a patch of `file` by kRegions makes, with `before` in place
// of each region's own bytes when given.
std::string JournalFor(const fs::path& file, const std::string& before = {}) {
  PatchJournal journal{IdentityOf(file), kRegions};
  std::sort(journal.regions.begin(), journal.regions.end(),
            [](const PatchRegion& a, const PatchRegion& b) { return a.offset < b.offset; });
  if (!before.empty()) {
    for (PatchRegion& region : journal.regions) region.before = before.substr(0, region.before.size());
  }
  return EncodeJournal(journal);
}

void Patch(const fs::path& file, std::vector<PatchRegion> regions = kRegions) {
  OpenFile open(file, FileAccess::ReadWrite);
  open.LockExclusive();
  PatchInPlace(file, open, std::move(regions));
  open.Close();
}

std::optional<JournalFound> Recover(const fs::path& file) {
  OpenFile open(file, FileAccess::ReadWrite);
  open.LockExclusive();
  auto found = RecoverIfInterrupted(file, open);
  open.Close();
  return found;
}

std::vector<std::string> RegionArguments() {
  std::vector<std::string> args;
  for (const PatchRegion& region : kRegions) {
    args.push_back(std::to_string(region.offset) + ":" + region.before + ":" + region.after);
  }
  return args;
}

ProcessResult RunTool(const std::string& what, const fs::path& file, const Environment& environment = {}) {
  std::vector<std::string> args{ZARNIK_PATCH_TOOL, what, file};
  if (what == "patch") {
    for (std::string& region : RegionArguments()) args.push_back(std::move(region));
  }
  return RunProcess(args, environment);
}

class InPlacePatch : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(folder_);
    WriteFile(file_, kOriginal);
  }

  const TempDir dir_;
  const fs::path folder_ = dir_ / "packs";
  const fs::path file_ = folder_ / "p.pk3";
};

// The file stays the file it was, under every name it has.
TEST_F(InPlacePatch, ChangesOnlyItsRegionsAndLeavesNothingBeside) {
  fs::create_directory(dir_ / "other");
  fs::create_hard_link(file_, dir_ / "other" / "q.pk3");
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const struct stat before = StatOf(file_);
  Patch(file_);
  EXPECT_EQ(ReadFile(file_), Patched());
  EXPECT_EQ(ReadFile(dir_ / "other" / "q.pk3"), Patched());
  const struct stat after = StatOf(file_);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(FolderListing(folder_), std::vector<std::string>{"p.pk3"});
  EXPECT_EQ(Recover(file_), std::nullopt);
}

TEST_F(InPlacePatch, IsRefusedWithNothingWrittenWhereABytesAreNotThoseItWasMadeFor) {
  std::vector<PatchRegion> regions = kRegions;
  regions.push_back({static_cast<std::uint64_t>(kOriginal.size() - 2), "d.", "D!"});
  regions.push_back({static_cast<std::uint64_t>(kOriginal.size() - 1), "x", "y"});
  regions.erase(regions.end() - 2);
  try {
    Patch(file_, regions);
    ADD_FAILURE() << "patched";
  } catch (const os::ReplaceError& error) {
    EXPECT_EQ(std::string(error.what()), file_.string() + ": its bytes at offset " +
                                             std::to_string(kOriginal.size() - 1) +
                                             " are not those its patch was made for; it is left as it is");
  }
  EXPECT_THROW(Patch(file_, {{static_cast<std::uint64_t>(kOriginal.size()), "x", "y"}}), os::ReplaceError);
  EXPECT_THROW(Patch(file_, {{9, "IBSP.", "IBSP/"}, {12, "P.", "P/"}}), std::invalid_argument);
  EXPECT_EQ(ReadFile(file_), kOriginal);
  EXPECT_EQ(FolderListing(folder_), std::vector<std::string>{"p.pk3"});
}

struct FailingCallCase {
  std::string name;
  std::string target;  // arrange: the file whose call fails, by a part of its path
  std::string call;
  std::string said;   // check: what the run says after the file's path, $J for the journal's name
  bool journal_left;  // whether a journal is left for the next run to restore the file from
};

std::ostream& operator<<(std::ostream& out, const FailingCallCase& c) { return out << c.name; }

class FailingCall : public InPlacePatch, public testing::WithParamInterface<FailingCallCase> {};

std::string NamingTheJournal(std::string text, const std::string& journal) {
  for (std::size_t at; (at = text.find("$J")) != std::string::npos;) text.replace(at, 2, journal);
  return text;
}

// A failure of the journal leaves nothing behind; one of the file itself,
// once it may have been written, leaves the journal, from which the next
// run puts it back.
TEST_P(FailingCall, IsToldAndTheFileEndsAsItWas) {
  const FailingCallCase& c = GetParam();
  const ProcessResult run = RunTool("patch", file_,
                                    {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY},
                                     {"ZARNIK_FAULT_TARGET", c.target},
                                     {"ZARNIK_FAULT_CALL", c.call},
                                     {"ZARNIK_FAULT_ERRNO", std::to_string(EIO)}});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "patch_tool: " + file_.string() + ": " + NamingTheJournal(c.said, JournalNameOf(file_)) + "\n");
  EXPECT_EQ(FolderListing(folder_).size(), c.journal_left ? 2u : 1u);
  EXPECT_EQ(RunTool("recover", file_).out, c.journal_left ? "restored " + file_.string() + "\n" : "");
  EXPECT_EQ(ReadFile(file_), kOriginal);
  EXPECT_EQ(FolderListing(folder_), std::vector<std::string>{"p.pk3"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingCall,
    testing::ValuesIn(std::vector<FailingCallCase>{
        {"JournalWrite", ".zarnik-journal-", "write",
         "the journal of its patch, $J, cannot be written: Input/output error; it is left as it is", false},
        {"JournalFlush", ".zarnik-journal-", "fsync",
         "the journal of its patch, $J, cannot be written: Input/output error; it is left as it is", false},
        {"FileWrite", "p.pk3", "write", "Input/output error", true},
        {"FileFlush", "p.pk3", "fsync", "Input/output error", true},
    }),
    CaseName{});

struct TornCase {
  std::string name;
  std::string step;  // arrange: the run is ended (SIGKILL) at this step...
  int skip;          // ...after passing it this many times on the file, its journal or their folder
  int torn;          // ...with the first half of this region's new bytes written, or of the journal (-1)
  bool patched;      // check: whether the file ends patched rather than as it was
  bool rolled_back;  // ...and what the next run says it found
};

std::ostream& operator<<(std::ostream& out, const TornCase& c) { return out << c.name; }

class TornPatch : public InPlacePatch, public testing::WithParamInterface<TornCase> {};

TEST_P(TornPatch, TheNextRunLeavesTheFileAsItWasOrAsPatchedAndNothingBeside) {
  const TornCase& c = GetParam();
  const std::string journal = JournalNameOf(file_);
  const StartedProcess run = StartProcess(
      {ZARNIK_PATCH_TOOL, "patch", file_, RegionArguments()[0], RegionArguments()[1], RegionArguments()[2]},
      {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY},
       {"ZARNIK_STOP_AT", c.step},
       {"ZARNIK_STOP_TARGET", folder_.string()},
       {"ZARNIK_STOP_SKIP", std::to_string(c.skip)}});
  const bool stopped = WaitUntilStopped(run);
  if (stopped && c.torn == -1) {
    const std::string whole = JournalFor(file_);
    WriteFileAt(folder_ / journal, 0, whole.substr(0, whole.size() / 2));
  } else if (stopped && c.torn >= 0) {
    // In the order the regions lie in the file.
    const PatchRegion& region = kRegions[c.torn == 0 ? 1 : c.torn == 1 ? 2 : 0];
    WriteFileAt(file_, region.offset, region.after.substr(0, region.after.size() / 2));
  }
  ::kill(run.pid, SIGKILL);
  const ProcessResult ended = WaitForProcess(run);
  ASSERT_TRUE(stopped) << "never came to " << c.step << ": " << ended.err;

  const std::string said = c.patched       ? ""
                           : c.rolled_back ? "restored " + file_.string() + "\n"
                                           : "removed " + (folder_ / journal).string() + "\n";
  const ProcessResult next = RunTool("recover", file_);
  EXPECT_EQ(next.out, said) << next.err;
  EXPECT_TRUE(ReadFile(file_) == (c.patched ? Patched() : kOriginal)) << ReadFile(file_);
  EXPECT_EQ(FolderListing(folder_), std::vector<std::string>{"p.pk3"});
  EXPECT_EQ(RunTool("recover", file_).out, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, TornPatch,
                         testing::ValuesIn(std::vector<TornCase>{
                             {"JournalMadeButNotWritten", "write", 0, -2, false, false},
                             {"JournalWriteTorn", "write", 0, -1, false, false},
                             {"JournalFlush", "fsync", 0, -2, false, true},
                             {"JournalsFolderFlush", "fsync", 1, -2, false, true},
                             {"FirstRegionWriteTorn", "write", 1, 0, false, true},
                             {"SecondRegionWriteTorn", "write", 2, 1, false, true},
                             {"LastRegionWriteTorn", "write", 3, 2, false, true},
                             {"LastRegionWritten", "fsync", 2, -2, false, true},
                             {"FileFlushed", "unlink", 0, -2, false, true},
                             {"JournalRemoved", "unlinked", 0, -2, true, false},
                             {"FoldersLastFlush", "fsync", 3, -2, true, false},
                         }),
                         CaseName{});

// What lies under the journal's name, in a folder that another user
// owns, beside root's file: nothing of it is followed, read into the file
// or removed unless it can be a journal of this program's for this file.
struct InTheWayCase {
  std::string name;
  // arrange: a shell command; $J is the journal's path, $F the folder, $D
  // a whole journal for the file that would write "EVIL!" into it, $O one
  // for another file, $S one for this file at another size
  std::string arrange;
  std::string recovery_says;  // check: the reason each run gives, $J for the journal's name; "" for none
  std::string patch_says;
};

std::ostream& operator<<(std::ostream& out, const InTheWayCase& c) { return out << c.name; }

class InTheWay : public InPlacePatch, public testing::WithParamInterface<InTheWayCase> {};

TEST_P(InTheWay, IsNeverFollowedNorRemovedAndTheRunSaysWhatToDo) {
  const InTheWayCase& c = GetParam();
  if (!IsRoot()) GTEST_SKIP() << "about root running in a folder of another user's";
  ASSERT_EQ(::chown(folder_.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  const fs::path journal = folder_ / JournalNameOf(file_);
  const fs::path elsewhere = dir_ / "evil-journal";
  WriteFile(elsewhere, JournalFor(file_, "EVIL!EVIL!EVIL!"));
  WriteFile(dir_ / "other.pk3", kOriginal);
  WriteFile(dir_ / "other-journal", JournalFor(dir_ / "other.pk3"));
  PatchJournal longer{IdentityOf(file_), {}};
  ++longer.file.size;
  WriteFile(dir_ / "longer-journal", EncodeJournal(longer));
  if (RunProcess({"sh", "-c", "J=\"$1\" F=\"$2\" D=\"$3\" O=\"$4\" S=\"$5\"; " + c.arrange, "sh", journal, folder_,
                  elsewhere, dir_ / "other-journal", dir_ / "longer-journal"})
          .exit_status != 0) {
    GTEST_SKIP() << "this file system takes no such attribute";
  }
  const std::vector<std::string> listing = FolderListing(folder_);
  const std::string kept = fs::is_symlink(journal) || !fs::is_regular_file(journal) ? "" : ReadFile(journal);
  for (int run = 0; run < 2; ++run) {
    try {
      EXPECT_EQ(Recover(file_), std::nullopt);
      EXPECT_EQ(c.recovery_says, "") << "recovered";
    } catch (const os::ReplaceError& error) {
      EXPECT_EQ(error.what(), file_.string() + ": " + NamingTheJournal(c.recovery_says, journal.filename()));
    }
    try {
      Patch(file_);
      ADD_FAILURE() << "patched";
    } catch (const os::ReplaceError& error) {
      EXPECT_EQ(error.what(), file_.string() + ": " + NamingTheJournal(c.patch_says, journal.filename()));
    }
  }
  EXPECT_EQ(ReadFile(file_), kOriginal);
  EXPECT_EQ(ReadFile(elsewhere), JournalFor(file_, "EVIL!EVIL!EVIL!"));
  EXPECT_EQ(FolderListing(folder_), listing);
  if (!kept.empty()) {
    EXPECT_EQ(ReadFile(journal), kept);
  }
  RunProcess({"chattr", "-a", folder_});
}

const std::string kTaken = "the name $J beside it, which the journal of its patch takes, is taken by ";
const std::string kNotLeft = " that this program did not leave; move it away and try again";
const std::string kAnother =
    "the journal $J beside it was written for another file (of another device, number or size), so it is left as it "
    "is, and so is this file; if that file is gone, remove the journal and try again";
const std::string kUnrecovered =
    "a journal of an earlier patch, $J, lies beside it and was not taken up before this one; it is left as it is";

INSTANTIATE_TEST_SUITE_P(
    Cases, InTheWay,
    testing::ValuesIn(std::vector<InTheWayCase>{
        {"ALinkToAJournal", "ln -s \"$D\" \"$J\"", kTaken + "a symbolic link" + kNotLeft,
         kTaken + "a symbolic link" + kNotLeft},
        {"AFolder", "mkdir \"$J\" && chown 65534 \"$J\"", kTaken + "a folder" + kNotLeft,
         kTaken + "a folder" + kNotLeft},
        {"AnotherUsersJournal", "cp \"$D\" \"$J\" && chown 65534 \"$J\"", kTaken + "a file of another user" + kNotLeft,
         kTaken + "a file of another user" + kNotLeft},
        {"AJournalWithAnotherName", "ln \"$D\" \"$J\"", kTaken + "a file with other names (hard links)" + kNotLeft,
         kTaken + "a file with other names (hard links)" + kNotLeft},
        {"APipe", "mkfifo \"$J\"", kTaken + "something that is not a regular file" + kNotLeft,
         kTaken + "something that is not a regular file" + kNotLeft},
        {"AnotherFilesJournal", "cp \"$O\" \"$J\"", kAnother, kUnrecovered},
        {"AJournalOfThisFileAtAnotherSize", "cp \"$S\" \"$J\"", kAnother, kUnrecovered},
        {"AnAppendOnlyFolder", "chattr +a \"$F\"", "",
         "its folder is append-only (as lsattr shows it), so the journal that keeps its patch safe could not be made "
         "and removed there"},
    }),
    CaseName{});

// Root patches, or takes up the journal of, a file in a folder that an
// ordinary user owns, while that user moves files under it: each move is
// made as that user, with the run stopped at the very step the move aims
// at. Root's own file and folder elsewhere must come out as they were.
class AttackedPatch : public testing::Test {
 protected:
  void SetUp() override {
    if (!IsRoot()) GTEST_SKIP() << "about root running on a user's files";
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(folder_);
    fs::create_directories(system_);
    WriteFile(pack_, kOriginal);
    WriteFile(victim_, kOriginal);
    for (const fs::path& path : {user_, folder_, pack_}) {
      ASSERT_EQ(::lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    }
    // A whole journal of root's beside root's file, which a run led there
    // would take up.
    WriteFile(system_ / JournalNameOf(pack_), JournalFor(pack_, "EVIL!EVIL!EVIL!"));
    system_listing_ = FolderListing(system_);
  }

  ProcessResult RunMovingAt(const std::string& what, const std::string& step, const std::string& target,
                            const std::function<void()>& move) {
    std::vector<std::string> args{ZARNIK_PATCH_TOOL, what, pack_};
    if (what == "patch") {
      for (std::string& region : RegionArguments()) args.push_back(std::move(region));
    }
    const StartedProcess run = StartProcess(
        args, {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY}, {"ZARNIK_STOP_AT", step}, {"ZARNIK_STOP_TARGET", target}});
    const bool stopped = WaitUntilStopped(run);
    if (stopped) {
      EXPECT_EQ(FailureAsUnprivileged(move), "");
      ::kill(run.pid, SIGCONT);
    }
    ProcessResult result = WaitForProcess(run);
    EXPECT_TRUE(stopped) << "never came to " << step << " on " << target << ": " << result.err;
    return result;
  }

  void SwapTheFolderForALinkToRoots() {
    fs::rename(folder_, user_ / "s.old");
    fs::create_directory_symlink(system_, folder_);
  }

  void ExpectRootsFilesUntouched() {
    EXPECT_EQ(ReadFile(victim_), kOriginal) << "root's file was written to";
    EXPECT_EQ(StatOf(victim_).st_uid, 0u);
    EXPECT_EQ(FolderListing(system_), system_listing_);
  }

  const TempDir dir_;
  const fs::path user_ = dir_ / "user";
  const fs::path folder_ = user_ / "s";
  const fs::path pack_ = folder_ / "p.pk3";
  const fs::path system_ = dir_ / "system";
  const fs::path victim_ = system_ / "p.pk3";
  std::vector<std::string> system_listing_;
};

// The journal is made in the folder that held the file when it was
// opened, whatever the path names by then, and the file patched there.
TEST_F(AttackedPatch, AFolderSwappedForALinkBeforeTheJournalIsMadeLeadsNowhereElse) {
  const ProcessResult result =
      RunMovingAt("patch", "opening", ".zarnik-journal-", [&] { SwapTheFolderForALinkToRoots(); });
  EXPECT_EQ(result.exit_status, 0) << result.err;
  ExpectRootsFilesUntouched();
  EXPECT_EQ(ReadFile(user_ / "s.old" / "p.pk3"), Patched());
  EXPECT_EQ(FolderListing(user_ / "s.old"), std::vector<std::string>{"p.pk3"});
}

TEST_F(AttackedPatch, AFolderSwappedForALinkAsTheJournalIsTakenUpLeadsNowhereElse) {
  WriteFile(folder_ / JournalNameOf(pack_), JournalFor(pack_));
  ASSERT_EQ(::chown((folder_ / JournalNameOf(pack_)).c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  WriteFileAt(pack_, kRegions[1].offset, kRegions[1].after);
  const ProcessResult result =
      RunMovingAt("recover", "opening", ".zarnik-journal-", [&] { SwapTheFolderForALinkToRoots(); });
  EXPECT_EQ(result.out, "restored " + pack_.string() + "\n") << result.err;
  ExpectRootsFilesUntouched();
  EXPECT_EQ(ReadFile(user_ / "s.old" / "p.pk3"), kOriginal);
  EXPECT_EQ(FolderListing(user_ / "s.old"), std::vector<std::string>{"p.pk3"});
}

// The journal made is given to the user, who may swap it for a link to
// root's file once it is made: it is then written where the user moved
// it, the file is not patched, and what the user took holds nothing.
TEST_F(AttackedPatch, AJournalSwappedForALinkOnceMadeIsNeitherFollowedNorTrusted) {
  const fs::path journal = folder_ / JournalNameOf(pack_);
  const ProcessResult result = RunMovingAt("patch", "write", ".zarnik-journal-", [&] {
    fs::rename(journal, user_ / "taken");
    fs::create_symlink(victim_, journal);
  });
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "patch_tool: " + pack_.string() + ": the journal of its patch, " + journal.filename().string() +
                            ", was moved or replaced before the patch began; it is left "
                            "as it is\n");
  ExpectRootsFilesUntouched();
  EXPECT_EQ(ReadFile(pack_), kOriginal);
  EXPECT_EQ(fs::file_size(user_ / "taken"), 0u);
  EXPECT_EQ(StatOf(user_ / "taken").st_uid, kUnprivilegedId);
  EXPECT_TRUE(fs::is_symlink(journal));
  const ProcessResult next = RunTool("recover", pack_);
  EXPECT_EQ(next.exit_status, 1);
  EXPECT_NE(next.err.find("is taken by a symbolic link that this program did not leave"), std::string::npos)
      << next.err;
  ExpectRootsFilesUntouched();
}

// A journal takes a block, however little else is free; where not even
// that is, nothing is written.
struct RoomCase {
  std::string name;
  std::uint64_t left;  // arrange: bytes left free beside the file
  std::string said;    // check: what the patch says after the file's path, "" for a patch made
};

std::ostream& operator<<(std::ostream& out, const RoomCase& c) { return out << c.name; }

class NearlyFull : public testing::TestWithParam<RoomCase> {};

TEST_P(NearlyFull, AFileIsPatchedInPlaceOrLeftAsItWas) {
  const RoomCase& c = GetParam();
  if (!IsRoot()) GTEST_SKIP() << "mounting a small file system needs root";
  const TempDir dir;
  ASSERT_EQ(::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
  const fs::path file = dir / "p.pk3";
  WriteFile(file, kOriginal);
  {
    // Filled up, then given back what the case leaves.
    const int filler = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(4096, 'f');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(::ftruncate(filler, static_cast<off_t>(fs::file_size(dir / "filler") - c.left)), 0);
    ::close(filler);
  }
  std::string said;
  try {
    Patch(file);
  } catch (const std::exception& error) {
    said = error.what();
  }
  EXPECT_EQ(said, c.said.empty() ? "" : file.string() + ": " + NamingTheJournal(c.said, JournalNameOf(file)));
  EXPECT_EQ(ReadFile(file), c.said.empty() ? Patched() : kOriginal);
  EXPECT_EQ(FolderListing(dir.path()), (std::vector<std::string>{"filler", "p.pk3"}));
  ASSERT_EQ(::umount(dir.path().c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearlyFull,
    testing::ValuesIn(std::vector<RoomCase>{
        {"OneBlockLeft", 4096, ""},
        {"NoRoomAtAll", 0,
         "the journal of its patch, $J, cannot be written: No space left on device; it is left as it is"},
    }),
    CaseName{});

}  // namespace
}  // namespace zarnik::test
