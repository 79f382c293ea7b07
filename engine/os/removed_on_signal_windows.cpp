#include <windows.h>

#include <utility>

#include "engine/os/removed_on_signal.h"

namespace zarnik::os {
namespace {

// Shared with the handler, which the system runs on a thread of its own at
// any moment: read and changed under the lock only. The handler allocates
// nothing: the name is made before it is watched for.
SRWLOCK g_lock = SRWLOCK_INIT;
const wchar_t* g_name = nullptr;       // the file's long-form path, while watched
HANDLE g_file = INVALID_HANDLE_VALUE;  // the file as made, until its handle is about to be closed
bool g_held = false;
HANDLE g_released = nullptr;      // set when held events may go on
HANDLE g_event_thread = nullptr;  // the thread of the first event that came, which ends the program

class Locked {
 public:
  Locked() { ::AcquireSRWLockExclusive(&g_lock); }
  ~Locked() { ::ReleaseSRWLockExclusive(&g_lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

bool EndsTheProgram(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT;
}

// Once an event has come, the program is ending on that event's thread; the
// program's own thread waits for that, rather than go on with a file that
// is gone. Should a handler set up before take the event and keep the
// program, it goes on.
void WaitForTheEnd(HANDLE event_thread) {
  if (event_thread != nullptr) ::WaitForSingleObject(event_thread, INFINITE);
}

BOOL WINAPI RemoveAndPassOn(DWORD event) {
  if (!EndsTheProgram(event)) return FALSE;
  HANDLE released = nullptr;
  {
    const Locked locked;
    if (g_name == nullptr) return FALSE;
    if (g_event_thread == nullptr) {
      ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &g_event_thread,
                        SYNCHRONIZE, FALSE, 0);
    }
    if (g_held) {
      released = g_released;
    } else if (g_file != INVALID_HANDLE_VALUE) {
      RemoveWhileNamed(g_file, g_name);
    }
  }
  // Held from the replacement until the caller has told what was done.
  if (released != nullptr) ::WaitForSingleObject(released, INFINITE);
  // Passed on: to the handlers set up before (the program's own clean-up),
  // and last to the one that ends the program.
  return FALSE;
}

}  // namespace

void RemoveWhileNamed(void* file, const wchar_t* name) {
  // For no access at all, which no share mode keeps out: the file made here
  // is shared with nobody. A link or junction there is not followed.
  const HANDLE named = ::CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION own{};
  BY_HANDLE_FILE_INFORMATION there{};
  if (::GetFileInformationByHandle(file, &own) && ::GetFileInformationByHandle(named, &there) &&
      own.dwVolumeSerialNumber == there.dwVolumeSerialNumber && own.nFileIndexHigh == there.nFileIndexHigh &&
      own.nFileIndexLow == there.nFileIndexLow) {
    // Through the handle it was made with, which is this run's own file.
    FILE_DISPOSITION_INFO remove{};
    remove.DeleteFile = TRUE;
    ::SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
  }
  ::CloseHandle(named);
}

RemovedOnSignal::RemovedOnSignal(std::wstring name) : name_(std::move(name)) {
  HANDLE released = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    const Locked locked;
    g_name = name_.c_str();
    g_file = INVALID_HANDLE_VALUE;
    g_held = false;
    g_released = released;
    g_event_thread = nullptr;
  }
  ::SetConsoleCtrlHandler(RemoveAndPassOn, TRUE);
}

RemovedOnSignal::~RemovedOnSignal() {
  HANDLE event_thread = nullptr;
  HANDLE released = nullptr;
  {
    const Locked locked;
    g_name = nullptr;
    g_file = INVALID_HANDLE_VALUE;
    g_held = false;
    std::swap(event_thread, g_event_thread);
    std::swap(released, g_released);
  }
  // Let go before the handler is taken away: the system may hold its list
  // of handlers while one of them runs.
  if (event_thread != nullptr) {
    ::SetEvent(released);
    WaitForTheEnd(event_thread);
    ::CloseHandle(event_thread);
  }
  ::SetConsoleCtrlHandler(RemoveAndPassOn, FALSE);
  if (released != nullptr) ::CloseHandle(released);
}

void* RemovedOnSignal::Make(const std::function<void*()>& make) {
  HANDLE event_thread = nullptr;
  {
    const Locked locked;
    if (g_event_thread == nullptr) {
      const HANDLE made = make();
      g_file = made;
      return made;
    }
    event_thread = g_event_thread;
  }
  WaitForTheEnd(event_thread);
  ::SetLastError(ERROR_OPERATION_ABORTED);
  return INVALID_HANDLE_VALUE;
}

void RemovedOnSignal::Hold() {
  HANDLE event_thread = nullptr;
  {
    const Locked locked;
    event_thread = g_event_thread;
    g_file = INVALID_HANDLE_VALUE;
    g_held = event_thread == nullptr;
  }
  WaitForTheEnd(event_thread);
}

}  // namespace zarnik::os
