/*
 * Queries one open handle twice, for its volume's serial number and for its path, and yields a
 * place only when both calls succeed.
 */
#include "engine/os/file_place_windows.h"

#include <windows.h>

#include <vector>

namespace zarnik::os::windows_path {

std::optional<FilePlace> PlaceOf(void* handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  // Room for the longest path Windows has, 32767 characters.
  std::vector<DWORD> room((sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t)) / sizeof(DWORD) + 1);
  // Elements of DWORD give the buffer the alignment that FILE_NAME_INFO needs.
  auto* name = reinterpret_cast<FILE_NAME_INFO*>(room.data());
  if (!::GetFileInformationByHandleEx(handle, FileNameInfo, name, static_cast<DWORD>(room.size() * sizeof(DWORD)))) {
    return std::nullopt;
  }
  // FileNameLength counts bytes, so 24 means 12 characters.
  return FilePlace{info.dwVolumeSerialNumber, std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t))};
}

bool SameNameAnyCase(std::wstring_view a, std::wstring_view b) {
  // A failed comparison returns 0, not CSTR_EQUAL, so it counts as different.
  return a.size() == b.size() && ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                                        static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace zarnik::os::windows_path
