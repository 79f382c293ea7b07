// zarnik-cli.exe through its real executable, on what only Windows has or
// what Windows does differently: UTF-16 arguments, UTF-8 output, long paths,
// device names, share modes, folders that are links.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "cli/cli_runner.h"
#include "cli/quoted_path.h"
#include "engine/os/file_error.h"
#include "engine/os/path_text.h"
#include "engine/os/windows_error.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/map_bytes.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// Runs zarnik-cli.exe on real files and checks exit status, output, error text and the bytes left
// behind. Small helpers put the expected lines together from the path each test arranges, because
// the temporary folder is known only at run time. One table covers single paths and another
// wildcard arguments, while separate tests cover what needs open handles, a current folder or
// several files. RunWindowsCli checks the line ends and reduces them to LF; the failed-write test
// starts the process itself and compares CR LF directly.
std::string Said(const std::string& verb, const fs::path& path, const std::string& why = "") {
  return verb + cli::QuotedPath(path) + why + "\n";
}

std::string Failed(const fs::path& path, std::error_code reason) {
  return "zarnik-cli: " + cli::QuotedPath(path) + ": " + reason.message() + "\n";
}

// The line ends of zarnik-cli.exe's output to a pipe, checked to be
// Windows' CR LF and turned into "\n" for the comparisons.
std::string WithoutCarriageReturns(const std::string& text) {
  std::string lines;
  // A text such as "a\r\n" has its CR checked against the next character and dropped, then its LF
  // checked against the one before and kept, giving "a\n". The checks look at the input and not at
  // the stripped copy, where the CR would already be gone.
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n') {
      EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare LF in " << text;
    }
    if (text[at] == '\r') {
      EXPECT_TRUE(at + 1 < text.size() && text[at + 1] == '\n') << "a bare CR in " << text;
      continue;
    }
    lines += text[at];
  }
  return lines;
}

ProcessResult RunWindowsCli(const std::vector<std::string>& args) {
  ProcessResult result = RunCli(args);
  result.out = WithoutCarriageReturns(result.out);
  result.err = WithoutCarriageReturns(result.err);
  return result;
}

// The test set-up's files (see tests/support/wine_fixtures.sh).
fs::path Fixture(const std::string& name) {
  // getenv gives null for an unset variable, and a path must not be built from null, so the result
  // is then an empty path.
  const char* fixtures = std::getenv("ZARNIK_FIXTURES");
  return fixtures != nullptr ? fs::path(fixtures) / name : fs::path();
}

// One run on one path: arrange prepares the file and returns its path, which then goes to out and
// err to form the expected text and to check to look at the file afterwards.
struct WindowsCliCase {
  std::string name;
  std::function<fs::path(const TempDir&)> arrange;
  int exit_status;
  std::function<std::string(const fs::path&)> out;
  std::function<std::string(const fs::path&)> err;
  std::function<void(const fs::path&)> check;
};

std::ostream& operator<<(std::ostream& out, const WindowsCliCase& c) { return out << c.name; }

std::function<fs::path(const TempDir&)> MapNamed(std::string utf8_name, std::string bytes = kMap46) {
  return [=](const TempDir& dir) {
    const fs::path path = dir / os::PathFromText(utf8_name);
    WriteFile(path, bytes);
    return path;
  };
}

fs::path LongPath(const TempDir& dir) {
  fs::path folder = dir.path();
  // Three names of 120 characters add over 360 to the temporary path, past MAX_PATH (260), while
  // each name stays below the 255 that a single one may have.
  for (int depth = 0; depth < 3; ++depth) folder /= std::string(120, 'd');
  fs::create_directories(folder);
  WriteFile(folder / "map.bsp", kMap46);
  return folder / "map.bsp";
}

// 4294967296 + 4096 = 4294971392 bytes, a size that no longer fits in 32 bits.
constexpr std::uint64_t kOver4GiB = (std::uint64_t{4} << 30) + 4096;

fs::path HugeMap(const TempDir& dir) {
  const fs::path path = dir / "huge.bsp";
  WriteSparseFile(path, "IBSP.", kOver4GiB);
  return path;
}

// Two spaces after the verb keep the path in the column where "unchanged " puts it.
std::function<std::string(const fs::path&)> Upgraded() {
  return [](const fs::path& path) { return Said("upgraded  ", path); };
}
std::function<std::string(const fs::path&)> Nothing() {
  return [](const fs::path&) { return std::string(); };
}
std::function<std::string(const fs::path&)> FailsWith(std::error_code reason) {
  return [=](const fs::path& path) { return Failed(path, reason); };
}
std::function<void(const fs::path&)> Holds(std::string bytes) {
  return [=](const fs::path& path) { EXPECT_EQ(ReadFile(path), bytes); };
}

class WindowsCli : public testing::TestWithParam<WindowsCliCase> {};

TEST_P(WindowsCli, AnswersAndLeavesTheFileAsExpected) {
  const WindowsCliCase& c = GetParam();
  const TempDir dir;
  const fs::path path = c.arrange(dir);
  const ProcessResult result = RunWindowsCli({os::PathText(path)});
  EXPECT_EQ(result.exit_status, c.exit_status);
  EXPECT_EQ(result.out, c.out(path));
  EXPECT_EQ(result.err, c.err(path));
  c.check(path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsCli,
    testing::ValuesIn(std::vector<WindowsCliCase>{
        {"UnicodeName", MapNamed("карта 地図 ünïcødé.bsp"), 0, Upgraded(), Nothing(), Holds(kMap47)},
        {"NameOutsideTheBasicPlane", MapNamed("map \U0001F5FA.bsp"), 0, Upgraded(), Nothing(), Holds(kMap47)},
        {"PathLongerThanMaxPath", LongPath, 0, Upgraded(), Nothing(), Holds(kMap47)},
        {"Over4GiB", HugeMap, 0, Upgraded(), Nothing(),
         [](const fs::path& path) {
           EXPECT_EQ(fs::file_size(path), kOver4GiB);
           EXPECT_EQ(ReadFileAt(path, 0, 5), "IBSP/");
           EXPECT_EQ(ReadFileAt(path, kOver4GiB - 4, 4), "tail");
         }},
        {"DeviceName", [](const TempDir& dir) { return dir / "com1.bsp"; }, 1, Nothing(),
         FailsWith(os::WindowsError(ERROR_BAD_DEVICE)),
         [](const fs::path& path) { EXPECT_TRUE(fs::is_empty(path.parent_path())); }},
        {"Missing", [](const TempDir& dir) { return dir / "missing.bsp"; }, 1, Nothing(),
         FailsWith(os::WindowsError(ERROR_FILE_NOT_FOUND)), [](const fs::path&) {}},
        {"Folder",
         [](const TempDir& dir) {
           fs::create_directory(dir / "maps.bsp");
           return dir / "maps.bsp";
         },
         1, Nothing(),
         [](const fs::path& path) {
           return "zarnik-cli: " + cli::QuotedPath(path) + ": " +
                  os::WindowsError(os::kErrorDirectoryNotSupported).message() + " (-r does the maps below it)\n";
         },
         [](const fs::path&) {}},
        {"AccessDenied", [](const TempDir&) { return Fixture("immutable.bsp"); }, 1, Nothing(),
         FailsWith(os::WindowsError(ERROR_ACCESS_DENIED)),
         [](const fs::path& path) { EXPECT_EQ(ReadFileAt(path, 0, 5), "IBSP."); }},
    }),
    CaseName());

TEST(WindowsCli, NamesAreQuotedForCmdAndPowerShell) {
  const TempDir dir;
  WriteFile(dir / "my map.bsp", kMap46);
  WriteFile(dir / "cost$5.bsp", kMap47);
  const ProcessResult result = RunWindowsCli({os::PathText(dir / "my map.bsp"), os::PathText(dir / "cost$5.bsp")});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "upgraded  \"" + os::PathText(dir / "my map.bsp") + "\"\n" +                                //
                            "unchanged \"" + os::PathText(dir.path()) + "\\cost`$5.bsp\" (already version 47)\n" +  //
                            "1 upgraded, 1 unchanged, 0 failed\n");
}

// Wildcards in a PATH, which neither cmd nor PowerShell expands, over one
// folder: maps in every case, listed in name order whatever the case (as
// dir lists them, where a byte order would put B.BSP before a.bsp), a name
// like an option, a name that only begins like a map's, a folder that holds
// a match of its own.
struct WildcardCase {
  std::string name;
  std::string argument;  // below the folder
  int exit_status;
  std::vector<std::string> upgraded;  // in this order
  std::string failure;                // what the failure names, below the folder, with its reason
  std::error_code reason;
};

std::ostream& operator<<(std::ostream& out, const WildcardCase& c) { return out << c.name; }

class Wildcards : public testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcards, StandForTheMatchingNamesOfTheirFolder) {
  const WildcardCase& c = GetParam();
  const TempDir dir;
  for (const char* name : {"a.bsp", "B.BSP", "c.Bsp", "-q.bsp", "c.bsp.txt", "notes"}) WriteFile(dir / name, kMap46);
  fs::create_directory(dir / "sub");
  WriteFile(dir / "sub" / "d.bsp", kMap46);

  const ProcessResult result = RunWindowsCli({os::PathText(dir / os::PathFromText(c.argument))});
  EXPECT_EQ(result.exit_status, c.exit_status);
  std::string out;
  for (const std::string& name : c.upgraded) out += Said("upgraded  ", dir / os::PathFromText(name));
  if (c.upgraded.size() > 1) out += std::to_string(c.upgraded.size()) + " upgraded, 0 unchanged, 0 failed\n";
  EXPECT_EQ(result.out, out);
  EXPECT_EQ(result.err, c.failure.empty() ? "" : Failed(dir / os::PathFromText(c.failure), c.reason));
  for (const char* name : {"a.bsp", "B.BSP", "c.Bsp", "-q.bsp", "c.bsp.txt", "notes", "sub\\d.bsp"}) {
    const bool upgraded = std::find(c.upgraded.begin(), c.upgraded.end(), name) != c.upgraded.end();
    EXPECT_EQ(ReadFile(dir / os::PathFromText(name)), upgraded ? kMap47 : kMap46) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wildcards,
    testing::ValuesIn(std::vector<WildcardCase>{
        {"StarAnyCase", "*.bsp", 0, {"-q.bsp", "a.bsp", "B.BSP", "c.Bsp"}, "", {}},
        {"QuestionMarkIsOneCharacter", "?.bsp", 0, {"a.bsp", "B.BSP", "c.Bsp"}, "", {}},
        {"StarDotStarMatchesNamesWithoutADot", "n*.*", 0, {"notes"}, "", {}},
        {"InTheFolderOnly", "sub\\*", 0, {"sub\\d.bsp"}, "", {}},
        {"NothingMatches", "*.pk3", 1, {}, "*.pk3", os::WindowsError(ERROR_FILE_NOT_FOUND)},
        {"FolderMissing", "nowhere\\*.bsp", 1, {}, "nowhere\\*.bsp", os::WindowsError(ERROR_PATH_NOT_FOUND)},
    }),
    CaseName());

// As typed in the folder of the maps, as --help shows it: the names are
// printed as found there, and one like an option is still a file.
TEST(Wildcards, InTheCurrentFolderNameTheFilesAsFound) {
  const TempDir dir;
  for (const char* name : {"a.bsp", "-q.bsp", "notes"}) WriteFile(dir / name, kMap46);
  const fs::path earlier = fs::current_path();
  // The child process inherits the current folder. The setting holds for the whole test process,
  // so it is put back right after the run; Windows would also refuse to remove a folder that is
  // still the current one.
  fs::current_path(dir.path());
  const ProcessResult result = RunWindowsCli({"*.bsp"});
  fs::current_path(earlier);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "upgraded  -q.bsp\nupgraded  a.bsp\n2 upgraded, 0 unchanged, 0 failed\n");
  EXPECT_EQ(ReadFile(dir / "notes"), kMap46);
}

// Arguments that begin with '/', as cmd's users type them, in the folder of
// the maps: "/?" is the help, as everywhere on Windows, and every other one
// is a path from the current drive's root, "/r" and "/h" too, which were
// once taken for -r and -h. On the build folder's drive, Z:, where Wine's
// reading of a leading '/' (a Linux path) and Windows' agree.
struct SlashArgumentCase {
  std::string name;
  std::vector<std::string> args;  // "ROOT" stands for the folder of the maps, from the drive's root
  int exit_status;
  std::function<std::string(const std::string& root)> out;
  std::function<std::string(const std::string& root)> err;
  std::string map_after;  // the bytes of ROOT/maps/a.bsp
};

std::ostream& operator<<(std::ostream& out, const SlashArgumentCase& c) { return out << c.name; }

class SlashArguments : public testing::TestWithParam<SlashArgumentCase> {};

TEST_P(SlashArguments, AreTheHelpOrPaths) {
  const SlashArgumentCase& c = GetParam();
  const TempDir dir(fs::current_path());
  fs::create_directory(dir / "maps");
  WriteFile(dir / "maps" / "a.bsp", kMap46);
  const std::string root = os::PathText(L"/" + dir.path().relative_path().generic_wstring());
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(arg.starts_with("ROOT") ? root + arg.substr(4) : arg);
  const fs::path earlier = fs::current_path();
  fs::current_path(dir.path());
  const ProcessResult result = RunWindowsCli(args);
  fs::current_path(earlier);
  EXPECT_EQ(result.exit_status, c.exit_status);
  EXPECT_EQ(result.out, c.out(root));
  EXPECT_EQ(result.err, c.err(root));
  EXPECT_EQ(ReadFile(dir / "maps" / "a.bsp"), c.map_after);
}

std::string Help() { return RunWindowsCli({"--help"}).out; }

INSTANTIATE_TEST_SUITE_P(
    Cases, SlashArguments,
    testing::ValuesIn(std::vector<SlashArgumentCase>{
        {"QuestionMarkIsTheHelp",
         {"/?"},
         0,
         [](const std::string&) { return Help(); },
         [](const std::string&) { return std::string(); },
         kMap46},
        {"QuestionMarkBesideAMapIsTheHelp",
         {"ROOT/maps/a.bsp", "/?"},
         0,
         [](const std::string&) { return Help(); },
         [](const std::string&) { return std::string(); },
         kMap46},
        {"PathFromTheDrivesRoot",
         {"ROOT/maps/a.bsp"},
         0,
         [](const std::string& root) { return Said("upgraded  ", os::PathFromText(root + "/maps/a.bsp")); },
         [](const std::string&) { return std::string(); },
         kMap47},
        {"SlashLettersArePaths",
         {"/r", "/h", "ROOT/maps"},
         1,
         [](const std::string&) { return std::string("0 upgraded, 0 unchanged, 3 failed\n"); },
         [](const std::string& root) {
           return Failed("/r", os::WindowsError(ERROR_FILE_NOT_FOUND)) +
                  Failed("/h", os::WindowsError(ERROR_FILE_NOT_FOUND)) +
                  "zarnik-cli: " + cli::QuotedPath(os::PathFromText(root + "/maps")) + ": " +
                  os::WindowsError(os::kErrorDirectoryNotSupported).message() + " (-r does the maps below it)\n";
         },
         kMap46},
    }),
    CaseName());

// The header is read through the Windows file layer too: its size and
// lumps decide --info and --revert.
TEST(WindowsCli, InfoAndRevertReadTheHeader) {
  const TempDir dir;
  const fs::path map = dir / os::PathFromText("карта.bsp");
  WriteFile(map, MapBytes("IBSP", 47, 17));

  const ProcessResult info = RunWindowsCli({"--info", os::PathText(map)});
  EXPECT_EQ(info.exit_status, 0) << info.err;
  EXPECT_EQ(info.out, os::PathText(map) +
                          ": IBSP version 47, 17 lumps: Return to Castle Wolfenstein or Enemy Territory format\n");

  const ProcessResult revert = RunWindowsCli({"--revert", os::PathText(map)});
  EXPECT_EQ(revert.exit_status, 0) << revert.err;
  EXPECT_EQ(revert.out, Said("reverted  ", map));
  EXPECT_EQ(ReadFile(map), MapBytes("IBSP", 46, 17));
}

// What cannot be written is looked at read-only: a map that needs no change
// is told so, one that does fails, in a dry run as in a real one.
TEST(WindowsCli, ReadOnlyMapsFailOnlyWhereTheyNeedWriting) {
  const fs::path map46 = Fixture("immutable.bsp");
  const fs::path map47 = Fixture("immutable47.bsp");
  for (const bool dry_run : {true, false}) {
    std::vector<std::string> args{os::PathText(map46), os::PathText(map47)};
    if (dry_run) args.insert(args.begin(), "--dry-run");
    const ProcessResult result = RunWindowsCli(args);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, Failed(map46, os::WindowsError(ERROR_ACCESS_DENIED)));
    EXPECT_EQ(result.out, Said("unchanged ", map47, " (already version 47)") +
                              (dry_run ? "0 would be upgraded" : "0 upgraded") + ", 1 unchanged, 1 failed\n");
  }
}

TEST(WindowsCli, MapHeldOpenByAnotherProgramFailsAfterTheWaitAsASharingViolation) {
  const TempDir dir;
  WriteFile(dir / "map.bsp", kMap46);
  const HANDLE held = ::CreateFileW((dir / "map.bsp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const ProcessResult result = RunWindowsCli({os::PathText(dir / "map.bsp"), os::PathText(dir / "map.bsp")});
  ::CloseHandle(held);
  EXPECT_EQ(result.exit_status, 1);
  const std::string failure = Failed(dir / "map.bsp", os::WindowsError(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(result.err, failure + failure);
  EXPECT_EQ(result.out, "0 upgraded, 0 unchanged, 2 failed\n");
  EXPECT_EQ(ReadFile(dir / "map.bsp"), kMap46);
}

// Standard output that takes no writing (a file opened only for reading):
// the run ends with Windows' reason for the failed write.
TEST(WindowsCli, FailedWriteIsReportedWithTheSystemsReason) {
  const TempDir dir;
  WriteFile(dir / "map.bsp", kMap46);
  WriteFile(dir / "out.txt", "");
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE out = ::CreateFileW((dir / "out.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherited, OPEN_EXISTING, 0, nullptr);
  const HANDLE err =
      ::CreateFileW((dir / "err.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  ASSERT_NE(err, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring line = L"\"" + os::PathFromText(ZARNIK_CLI).native() + L"\" \"" + (dir / "map.bsp").native() + L"\"";
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &started));
  ::WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(started.hProcess, &status);
  for (HANDLE handle : {started.hProcess, started.hThread, out, err}) ::CloseHandle(handle);

  EXPECT_EQ(status, 1u);
  EXPECT_EQ(ReadFile(dir / "err.txt"),
            "zarnik-cli: write error: " + os::WindowsError(ERROR_ACCESS_DENIED).message() + "\r\n");
  EXPECT_EQ(ReadFile(dir / "map.bsp"), kMap47);  // the work is done all the same
}

TEST(WindowsCli, RecursiveDoesNotFollowLinksToFolders) {
  const fs::path root = Fixture("linked") / "maps";
  const ProcessResult result = RunWindowsCli({"-r", os::PathText(root)});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, Said("upgraded  ", root / "a.bsp") + Said("upgraded  ", root / "sub" / "b.bsp") +
                            "2 upgraded, 0 unchanged, 0 failed\n");
  EXPECT_EQ(ReadFileAt(Fixture("linked") / "outside" / "c.bsp", 0, 5), "IBSP.");
}

}  // namespace
}  // namespace zarnik::test
