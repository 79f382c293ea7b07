#pragma once

// Where an open file or folder is on Windows: its volume, and its path on
// the volume as the system resolved it, every link and junction on the way
// followed. (GetFinalPathNameByHandleW gives the same with the drive, but
// fails past MAX_PATH under Wine, which also shows a symbolic link to a
// file as that file: only this tells them apart.)

#include <optional>
#include <string>
#include <string_view>

namespace zarnik::os::windows_path {

struct FilePlace {
  unsigned long volume = 0;  // the volume's serial number
  std::wstring path;         // from the volume's root, "\maps\x.pk3"
};

// The place of the file open as `handle`; nothing when it cannot be told.
std::optional<FilePlace> PlaceOf(void* handle);

// Whether two names are the same as Windows compares them, any case.
bool SameNameAnyCase(std::wstring_view a, std::wstring_view b);

}  // namespace zarnik::os::windows_path
