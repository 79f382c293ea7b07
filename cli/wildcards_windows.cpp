#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/os/windows_error.h"
#include "engine/os/windows_path.h"
#include "wildcards.h"

namespace zarnik::cli {
namespace fs = std::filesystem;
namespace {

bool HasWildcard(std::wstring_view text) { return text.find_first_of(L"*?") != std::wstring_view::npos; }

// One character of a name: two UTF-16 units for one outside the Basic
// Multilingual Plane.
std::size_t CharacterLength(std::wstring_view name, std::size_t at) {
  return at + 1 < name.size() && IS_HIGH_SURROGATE(name[at]) && IS_LOW_SURROGATE(name[at + 1]) ? 2 : 1;
}

// Equal but for case, by the system's own case table, as names compare.
bool SameLetter(wchar_t a, wchar_t b) { return ::CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL; }

// * matches any run of characters, ? exactly one. On a mismatch the last *
// takes one character more.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
  std::size_t p = 0, n = 0;
  std::size_t after_star = std::wstring_view::npos, star_took_until = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      after_star = ++p;
      star_took_until = n;
    } else if (p < pattern.size() && pattern[p] == L'?') {
      n += CharacterLength(name, n);
      ++p;
    } else if (p < pattern.size() && SameLetter(pattern[p], name[n])) {
      ++n;
      ++p;
    } else if (after_star != std::wstring_view::npos) {
      star_took_until += CharacterLength(name, star_took_until);
      n = star_took_until;
      p = after_star;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

bool MatchesAsWindowsDoes(std::wstring_view pattern, std::wstring_view name) {
  if (Matches(pattern, name)) return true;
  // The old rule that "*.*" means every name, and "q3*.*" q3dm1 too.
  return pattern.ends_with(L".*") && name.find(L'.') == std::wstring_view::npos &&
         Matches(pattern.substr(0, pattern.size() - 2), name);
}

// Name order whatever the case, as dir lists a folder: by the system's own
// case table, and by the units themselves between names that differ only in
// case, which a case-sensitive folder can hold.
bool InNameOrder(const fs::path& a, const fs::path& b) {
  const std::wstring& first = a.native();
  const std::wstring& second = b.native();
  const int order = ::CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                           static_cast<int>(second.size()), TRUE);
  return order == CSTR_EQUAL ? first < second : order == CSTR_LESS_THAN;
}

// The names in `folder` that match `pattern`, in name order, or the reason
// why the folder could not be read.
std::vector<fs::path> MatchingNames(const fs::path& folder, std::wstring_view pattern, std::error_code& error) {
  // Through the long form, so that folders past MAX_PATH are read as well.
  std::wstring query = os::windows_path::LongForm(folder.empty() ? fs::path(L".") : folder);
  if (query.empty()) {
    error = os::LastWindowsError();
    return {};
  }
  if (!query.ends_with(L'\\')) query += L'\\';
  query += L'*';

  std::vector<fs::path> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(query.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) error = os::LastWindowsError();
    return {};
  }
  do {
    const std::wstring_view name = found.cFileName;
    // Only the long name is matched: the short 8.3 one would let "*.bsp"
    // match "map.bspx".
    if (name != L"." && name != L".." && MatchesAsWindowsDoes(pattern, name)) names.push_back(folder / name);
  } while (::FindNextFileW(search, &found));
  if (::GetLastError() != ERROR_NO_MORE_FILES) error = os::LastWindowsError();
  ::FindClose(search);
  std::sort(names.begin(), names.end(), InNameOrder);
  return names;
}

}  // namespace

std::vector<MapTarget> ExpandWildcards(const std::vector<fs::path>& paths) {
  std::vector<MapTarget> targets;
  for (const fs::path& path : paths) {
    const std::wstring pattern = path.filename().native();
    // A wildcard in a folder's part, as in a device path, is no pattern:
    // the path then fails as Windows' own file calls answer it.
    if (!HasWildcard(pattern) || HasWildcard(path.parent_path().native()) ||
        os::windows_path::IsDevicePath(path.native())) {
      targets.push_back(MapTarget::Named(path));
      continue;
    }
    std::error_code error;
    const std::vector<fs::path> names = MatchingNames(path.parent_path(), pattern, error);
    if (error || names.empty()) {
      targets.push_back(MapTarget::Failed(path, error ? error : os::WindowsError(ERROR_FILE_NOT_FOUND)));
      continue;
    }
    for (const fs::path& name : names) targets.push_back(MapTarget::Named(name));
  }
  return targets;
}

}  // namespace zarnik::cli
