// zarnik-cli.exe cut off by Ctrl+C, sent to its console, which the test
// shares, as a person at the console would: during a pack's rewrite,
// which leaves the pack as it was and no temporary file beside it; and once
// the new pack has taken the old one's place, when the run still says what
// it did before it ends. Either way it ends as Windows ends a console
// program on Ctrl+C.

#include <gtest/gtest.h>
#include <windows.h>

// After windows.h, which it needs.
#include <tlhelp32.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/quoted_path.h"
#include "engine/os/path_text.h"
#include "engine/os/windows_command_line.h"
#include "support/files.h"
#include "support/raw_deflate.h"
#include "zip/raw_entries.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMebibyte = std::size_t{1} << 20;

// Whether `condition` holds within two minutes, asked every few
// milliseconds: the moments waited for here are short, but a loaded machine
// may make them late.
bool WaitFor(const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The test takes the console's Ctrl+C and goes on.
BOOL WINAPI KeepTesting(DWORD) { return TRUE; }

// The raw deflate stream of a map of `mebibytes` MiB, "IBSP." and zeros,
// which takes a few KiB to the MiB: a map whose whole content the rewrite
// inflates against its CRC-32 for seconds. After a full flush nothing
// before counts, so one MiB of zeros is deflated once and its bytes
// repeated.
struct MapStream {
  std::string bytes;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

MapStream MapOfZeros(std::size_t mebibytes) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  const auto deflate = [&](std::string input, int flush) {
    std::vector<char> output(input.size() / 8 + 4096);
    z.next_in = reinterpret_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = reinterpret_cast<Bytef*>(output.data());
    z.avail_out = static_cast<uInt>(output.size());
    if (::deflate(&z, flush) == Z_STREAM_ERROR || z.avail_in != 0 || z.avail_out == 0) {
      throw std::runtime_error("deflate failed");
    }
    return std::string(output.data(), output.size() - z.avail_out);
  };
  const std::string zeros(kMebibyte, '\0');
  std::string first = zeros;
  first.replace(0, 5, "IBSP.");
  MapStream map;
  map.bytes = deflate(first, Z_FULL_FLUSH);
  map.crc = Crc32(first);
  // Deflated a second time only to see that it comes out the same.
  const std::string again = deflate(zeros, Z_FULL_FLUSH);
  if (deflate(zeros, Z_FULL_FLUSH) != again) throw std::runtime_error("zlib deflated one MiB of zeros two ways");
  const uLong zeros_crc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
  for (std::size_t i = 1; i < mebibytes; ++i) {
    map.bytes += again;
    map.crc = static_cast<std::uint32_t>(crc32_combine(map.crc, zeros_crc, static_cast<z_off_t>(kMebibyte)));
  }
  map.bytes += deflate("", Z_FINISH);
  deflateEnd(&z);
  map.size = std::uint64_t{mebibytes} * kMebibyte;
  return map;
}

// A pack of one deflated map, maps/void.bsp.
void WritePack(const fs::path& pack, std::size_t map_mebibytes) {
  const MapStream map = MapOfZeros(map_mebibytes);
  WriteDeflatedArchive(pack, "maps/void.bsp", map.bytes, map.crc, map.size);
}

// The names in `folder` of the temporary files a pack's rewrite makes.
std::vector<std::string> TemporaryFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = os::PathText(entry.path().filename());
    if (name.starts_with(".zarnik-")) names.push_back(name);
  }
  return names;
}

// The last time `path` was written, as its folder lists it: no handle to
// the file is opened, which might stand in the way of its replacement.
std::uint64_t WrittenAt(const fs::path& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  ::FindClose(search);
  return std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32 | found.ftLastWriteTime.dwLowDateTime;
}

// Sets the file's last write to a day long past, which no rewrite gives it.
void WrittenLongAgo(const fs::path& path) {
  const HANDLE file =
      ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME past{};
  SYSTEMTIME day{2001, 1, 1, 1, 12, 0, 0, 0};
  ::SystemTimeToFileTime(&day, &past);
  EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &past));
  ::CloseHandle(file);
}

// How many threads the process with this id has now.
int ThreadsOf(DWORD id) {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 thread{};
  thread.dwSize = sizeof thread;
  int count = 0;
  for (BOOL more = ::Thread32First(snapshot, &thread); more; more = ::Thread32Next(snapshot, &thread)) {
    if (thread.th32OwnerProcessID == id) ++count;
  }
  ::CloseHandle(snapshot);
  return count;
}

HANDLE InheritedFile(const fs::path& path, DWORD access) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS, 0, nullptr);
}

// zarnik-cli.exe with these arguments, its standard output and error going
// to these handles, in a console of its own without a window (which would
// show on the display of the window tests), which the test then shares: a
// Ctrl+C sent to it reaches nobody but the two of them.
class CliInAConsole {
 public:
  CliInAConsole(const std::vector<fs::path>& args, HANDLE out, HANDLE err) {
    std::wstring line = os::windows_command_line::QuotedArgument(os::PathFromText(ZARNIK_CLI).native());
    for (const fs::path& arg : args) line += L' ' + os::windows_command_line::QuotedArgument(arg.native());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                          &started)) {
      throw std::runtime_error("cannot start zarnik-cli.exe: Windows error " + std::to_string(::GetLastError()));
    }
    ::CloseHandle(started.hThread);
    process_ = started.hProcess;
    id_ = started.dwProcessId;
    ::FreeConsole();
    attached_ = WaitFor([&] { return ::AttachConsole(id_) || !Running(); }) && Running();
    ::SetConsoleCtrlHandler(KeepTesting, TRUE);
  }
  ~CliInAConsole() {
    if (Running()) ::TerminateProcess(process_, 99);
    ::WaitForSingleObject(process_, INFINITE);
    ::CloseHandle(process_);
    ::FreeConsole();
  }
  CliInAConsole(const CliInAConsole&) = delete;
  CliInAConsole& operator=(const CliInAConsole&) = delete;

  DWORD Id() const { return id_; }
  bool Running() const { return ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
  // Whether the test shares the program's console, as it must to send it a
  // Ctrl+C.
  bool Attached() const { return attached_; }
  bool PressCtrlC() const { return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0; }
  // The exit status once it has ended, or -1 while it runs on.
  long long Status() const {
    DWORD status = 0;
    if (!WaitFor([&] { return !Running(); }) || !::GetExitCodeProcess(process_, &status)) return -1;
    return status;
  }

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  bool attached_ = false;
};

// A pipe held full: zero bytes written ahead of everything else, more than
// it holds, so that every later write to it waits until they are read.
class PipeHeldFull {
 public:
  PipeHeldFull() {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    if (!::CreatePipe(&reading_, &writing_, &inherited, 4096)) throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(reading_, HANDLE_FLAG_INHERIT, 0);
    filling_ = std::thread([this] {
      DWORD put = 0;
      ::WriteFile(writing_, filler_.data(), static_cast<DWORD>(filler_.size()), &put, nullptr);
      filled_ = true;
    });
    // Full once the pipe holds bytes that the write has not finished with.
    DWORD available = 0;
    const bool full =
        WaitFor([&] {
          return filled_ || (::PeekNamedPipe(reading_, nullptr, 0, nullptr, &available, nullptr) && available > 0);
        }) &&
        !filled_;
    if (!full) {
      ::CloseHandle(reading_);
      reading_ = nullptr;
      filling_.join();
      ::CloseHandle(writing_);
      throw std::runtime_error("the pipe took all of the zero bytes at once");
    }
  }
  // A reading end closed lets the filling write go.
  ~PipeHeldFull() {
    if (reading_ != nullptr) ::CloseHandle(reading_);
    filling_.join();
    ::CloseHandle(writing_);
  }
  PipeHeldFull(const PipeHeldFull&) = delete;
  PipeHeldFull& operator=(const PipeHeldFull&) = delete;

  HANDLE WritingEnd() const { return writing_; }

  // What was written behind the zero bytes until `ended` and nothing is
  // left, its CR LF line ends as "\n". Not until every writer has closed
  // the pipe: a program's console may hold a copy of the writing end.
  std::string ReadUntil(const std::function<bool()>& ended) {
    std::string text;
    char buffer[65536];
    for (bool ended_before = false;;) {
      DWORD available = 0;
      if (!::PeekNamedPipe(reading_, nullptr, 0, nullptr, &available, nullptr)) break;
      if (available == 0) {
        // Once more after the end, for what was written just before it.
        if (ended_before) break;
        ended_before = ended();
        if (!ended_before) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      DWORD got = 0;
      if (!::ReadFile(reading_, buffer, sizeof buffer, &got, nullptr)) break;
      for (DWORD i = 0; i < got; ++i) {
        if (buffer[i] != '\0' && buffer[i] != '\r') text += buffer[i];
      }
    }
    return text;
  }

 private:
  HANDLE reading_ = nullptr;
  HANDLE writing_ = nullptr;
  const std::string filler_ = std::string(4 * kMebibyte, '\0');
  std::atomic<bool> filled_{false};
  std::thread filling_;
};

std::string MapInPack(const fs::path& pack) {
  const std::vector<RawEntry> entries = ReadRawEntries(pack);
  if (entries.size() != 1) return "";
  return Inflate(entries.front().data).substr(0, 5);
}

// Ctrl+C during the rewrite, while the new pack is written beside the old
// one and its map inflated whole against its CRC-32, which takes seconds:
// the temporary file is removed and the pack left byte for byte as it was.
TEST(CtrlC, DuringARewriteLeavesThePackAsItWasAndNoTemporaryFile) {
  const TempDir dir;
  fs::create_directory(dir / "packs");
  const fs::path pack = dir / "packs" / "mappack.pk3";
  WritePack(pack, 3072);
  const std::string before = ReadFile(pack);
  const HANDLE out = InheritedFile(dir / "out.txt", GENERIC_WRITE);
  const HANDLE err = InheritedFile(dir / "err.txt", GENERIC_WRITE);
  {
    CliInAConsole cli({pack}, out, err);
    ASSERT_TRUE(cli.Attached());
    ASSERT_TRUE(WaitFor([&] { return !TemporaryFiles(dir / "packs").empty() || !cli.Running(); }));
    ASSERT_TRUE(cli.Running()) << "the rewrite ended before its temporary file was seen";
    ASSERT_TRUE(cli.PressCtrlC());
    EXPECT_EQ(cli.Status(), STATUS_CONTROL_C_EXIT);
  }
  ::CloseHandle(out);
  ::CloseHandle(err);
  EXPECT_EQ(TemporaryFiles(dir / "packs"), std::vector<std::string>());
  EXPECT_TRUE(ReadFile(pack) == before) << "the pack was changed";
  EXPECT_EQ(ReadFile(dir / "out.txt"), "");
  EXPECT_EQ(ReadFile(dir / "err.txt"), "");
}

// Ctrl+C once the new pack has taken the old one's place, as the pack's
// line is printed: standard output is held full, so that the run stops at
// that line until the test reads it. The line comes out, and then the run
// ends, before the map named after the pack.
TEST(CtrlC, AfterTheReplacementWaitsUntilThePackIsTold) {
  const TempDir dir;
  fs::create_directory(dir / "packs");
  const fs::path pack = dir / "packs" / "mappack.pk3";
  const fs::path map = dir / "packs" / "next.bsp";
  WritePack(pack, 1);
  WrittenLongAgo(pack);
  const std::uint64_t written = WrittenAt(pack);
  WriteFile(map, kMap46);

  PipeHeldFull pipe;
  const HANDLE err = InheritedFile(dir / "err.txt", GENERIC_WRITE);
  std::string out;
  long long status = -1;
  {
    CliInAConsole cli({pack, map}, pipe.WritingEnd(), err);
    ASSERT_TRUE(cli.Attached());
    ASSERT_TRUE(WaitFor([&] { return WrittenAt(pack) != written || !cli.Running(); }));
    ASSERT_TRUE(cli.Running()) << "the run ended without waiting for its output";
    // The event comes on a thread of its own, which the run now holds.
    const int threads = ThreadsOf(cli.Id());
    ASSERT_TRUE(cli.PressCtrlC());
    EXPECT_TRUE(WaitFor([&] { return ThreadsOf(cli.Id()) > threads || !cli.Running(); }));
    out = pipe.ReadUntil([&] { return !cli.Running(); });
    status = cli.Status();
  }
  ::CloseHandle(err);
  EXPECT_EQ(status, STATUS_CONTROL_C_EXIT);
  EXPECT_EQ(out, "upgraded  " + cli::QuotedPath(pack) + ":maps/void.bsp\n");
  EXPECT_EQ(ReadFile(dir / "err.txt"), "");
  EXPECT_EQ(MapInPack(pack), "IBSP/");
  EXPECT_EQ(ReadFile(map), kMap46);
  EXPECT_EQ(TemporaryFiles(dir / "packs"), std::vector<std::string>());
}

}  // namespace
}  // namespace zarnik::test
