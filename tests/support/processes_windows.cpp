/*
 * Starts child programs with extra environment variables, waits for them and returns their exit
 * status and output. Arguments are widened, quoted and joined into one command line, and each
 * start path ends in StartCommandLine. The child writes to two temporary files instead of pipes,
 * so it can't stall on a full pipe while nobody reads, and WaitForProcess reads the files once it
 * has ended. A StartedProcess carries open handles that WaitForProcess closes, so it is to be
 * waited for once.
 */
#include <windows.h>

#include <stdexcept>

#include "engine/os/path_text.h"
#include "engine/os/wide_text_windows.h"
#include "engine/os/windows_command_line.h"
#include "support/processes.h"

namespace zarnik::test {
namespace {

// The number is the thread's last error at the moment this runs, so another Windows call made
// after the failed one could replace it.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": Windows error " + std::to_string(::GetLastError()));
}

std::wstring Wide(const std::string& utf8) { return os::PathFromText(utf8).native(); }

// Builds the block CreateProcessW takes: this process's variables without those that `extra`
// names, then `extra`. Each entry ends in a null and one more null ends the block, so A=1 and B=2
// become "A=1\0B=2\0\0".
std::wstring EnvironmentBlock(const Environment& extra) {
  std::wstring block;
  wchar_t* const current = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = current; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::wstring text = entry;
    // The search starts at index 1 because Windows keeps entries such as "=C:=C:\work", whose name
    // itself begins with an equals sign. From index 0 that name would come out empty.
    const std::wstring name = text.substr(0, text.find(L'=', 1));
    bool replaced = false;
    for (const auto& pair : extra) replaced = replaced || Wide(pair.first) == name;
    if (!replaced) block.append(text).push_back(L'\0');
  }
  ::FreeEnvironmentStringsW(current);
  for (const auto& [name, value] : extra) block.append(Wide(name + "=" + value)).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

HANDLE OutputFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  // With 0 as its number, GetTempFileNameW picks an unused name and creates the file, which is why
  // the open below uses CREATE_ALWAYS and not CREATE_NEW.
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"out", 0, name) == 0) {
    Fail("GetTempFileNameW");
  }
  // TRUE makes the handle inheritable; without it the child could not write through it.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE file =
      ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("creating an output file");
  return file;
}

std::string ReadAll(HANDLE file) {
  std::string text;
  char buffer[4096];
  // Reads by explicit offset, because the child wrote through an inherited copy of this handle and
  // left the shared file position at the end of its output.
  for (std::uint64_t offset = 0;;) {
    OVERLAPPED at{};
    // The 64-bit offset goes in as two halves: 0x100000000 becomes Offset 0 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // A read at the end of the file fails with ERROR_HANDLE_EOF and leaves `got` at 0, which ends
    // the loop below instead of throwing.
    if (!::ReadFile(file, buffer, sizeof buffer, &got, &at) && ::GetLastError() != ERROR_HANDLE_EOF) {
      Fail("reading a child's output");
    }
    if (got == 0) return text;
    text.append(buffer, got);
    offset += got;
  }
}

}  // namespace

StartedProcess StartProcess(const std::vector<std::string>& argv, const Environment& extra) {
  std::vector<std::wstring> wide;
  for (const std::string& arg : argv) wide.push_back(Wide(arg));
  return StartProcess(wide, extra);
}

StartedProcess StartProcess(const std::vector<std::wstring>& argv, const Environment& extra) {
  std::wstring line;
  for (const std::wstring& arg : argv) {
    if (!line.empty()) line += L' ';
    line += os::windows_command_line::QuotedArgument(arg);
  }
  return StartCommandLine(line, extra);
}

// `line` is taken by value because CreateProcessW may write into the buffer it is given.
StartedProcess StartCommandLine(std::wstring line, const Environment& extra) {
  std::wstring environment = EnvironmentBlock(extra);

  StartedProcess process{nullptr, OutputFile(), OutputFile()};
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = process.out;
  startup.hStdError = process.err;
  PROCESS_INFORMATION started{};
  // TRUE lets the child inherit the output handles, and CREATE_UNICODE_ENVIRONMENT is needed
  // because the block is made of wide characters.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                        environment.data(), nullptr, &startup, &started)) {
    Fail("starting " + os::Narrow(line));
  }
  ::CloseHandle(started.hThread);
  process.process = started.hProcess;
  return process;
}

ProcessResult WaitForProcess(const StartedProcess& process) {
  if (::WaitForSingleObject(process.process, INFINITE) != WAIT_OBJECT_0) Fail("waiting for a child");
  DWORD status = 0;
  if (!::GetExitCodeProcess(process.process, &status)) Fail("GetExitCodeProcess");
  ProcessResult result;
  // Statuses from 0x80000000 up come out negative: 0xC0000005 becomes -1073741819.
  result.exit_status = static_cast<int>(status);
  result.out = ReadAll(process.out);
  result.err = ReadAll(process.err);
  // The output files are delete-on-close, so they vanish here unless another process still holds a
  // handle to them.
  for (HANDLE handle : {process.process, process.out, process.err}) ::CloseHandle(handle);
  return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const Environment& extra) {
  return WaitForProcess(StartProcess(argv, extra));
}

}  // namespace zarnik::test
