/*
 * Lists a folder by searching for everything in it, and sorts what is found by name. Each entry is
 * judged by the attributes the search hands over, so none is opened and an entry's own `error` is
 * never set here. A junction or a link to a folder ends with all its flags false, so that a walk
 * passes it by.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include "engine/os/windows_error.h"
#include "engine/os/windows_path.h"
#include "folder_listing.h"

namespace zarnik::cli {

using os::windows_path::LongFormOrAsGiven;

// Listed by FindFirstFileExW on the long form: the C++ library of MinGW
// lists through a path cut at MAX_PATH, and sees through junctions and
// symbolic links, which the attributes tell apart.
std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder, std::error_code& error) {
  std::vector<FolderEntry> entries;
  std::wstring pattern = LongFormOrAsGiven(folder);
  // A path that already ends in a backslash, as a drive's root does, gets no second one.
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    error = os::LastWindowsError();
    return entries;
  }
  do {
    const std::wstring_view name(found.cFileName);
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = found.dwFileAttributes;
    const bool folder_kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    FolderEntry& entry = entries.emplace_back();
    entry.name = std::filesystem::path(std::wstring(name));
    const bool reparse_point = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.own_folder = folder_kind && !reparse_point;
    entry.link = !folder_kind && reparse_point;
    entry.file = !folder_kind && !reparse_point && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
  } while (::FindNextFileW(search, &found));
  // Read before FindClose, which may change the last error; entries found before a failure are
  // still returned.
  if (::GetLastError() != ERROR_NO_MORE_FILES) error = os::LastWindowsError();
  ::FindClose(search);
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool IsFolder(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(LongFormOrAsGiven(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too, so it is ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace zarnik::cli
