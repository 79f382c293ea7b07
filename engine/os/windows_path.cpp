#include "engine/os/windows_path.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace zarnik::os::windows_path {
namespace {

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

bool IsDevicePath(std::wstring_view path) {
  return path.size() >= 4 && IsSlash(path[0]) && IsSlash(path[1]) && path[2] == L'.' && IsSlash(path[3]);
}

bool IsDeviceName(const std::filesystem::path& path) {
  std::wstring name = path.filename().native();
  // A device name counts with an extension or trailing spaces too: "nul .txt" is cut to "nul ",
  // then "NUL". With no dot or colon, npos loses to the size and the name stays whole.
  name.resize(std::min(name.size(), name.find_first_of(L".:")));
  while (!name.empty() && name.back() == L' ') name.pop_back();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; });

  constexpr std::array<std::wstring_view, 4> kDevices{L"CON", L"PRN", L"AUX", L"NUL"};
  if (std::find(kDevices.begin(), kDevices.end(), name) != kDevices.end()) return true;
  const std::wstring_view numbered(name);
  // COM1 to COM9 match; COM0 and COM10 do not.
  return numbered.size() == 4 && (numbered.starts_with(L"COM") || numbered.starts_with(L"LPT")) &&
         numbered[3] >= L'1' && numbered[3] <= L'9';
}

// The \\?\ form skips Windows' clean-up of the path, so the path is made
// full (slashes turned, "." and ".." resolved) first.
std::wstring LongForm(const std::filesystem::path& path) {
  // This first call counts the terminating null, the second does not, so the second resize drops
  // it. Empty means failure.
  std::wstring full(::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
  if (full.empty()) return full;
  full.resize(::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  if (full.empty() || full.starts_with(L"\\\\?\\")) return full;
  // \\server\share becomes \\?\UNC\server\share.
  if (full.starts_with(L"\\\\")) return full.replace(0, 2, L"\\\\?\\UNC\\");  // a share: \\server\share\...
  return full.insert(0, L"\\\\?\\");
}

std::wstring LongFormOrAsGiven(const std::filesystem::path& path) {
  std::wstring full = LongForm(path);
  return full.empty() ? path.native() : full;
}

}  // namespace zarnik::os::windows_path
