#include <windows.h>

#include <cwchar>
#include <string>

#include "engine/file_error.h"
#include "engine/windows_error.h"
#include "engine/windows_path.h"
#include "engine/zip/archive_error.h"
#include "replacement_file.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using windows_path::LongForm;

[[noreturn]] void Fail(const fs::path& path) { throw FileError(path, LastWindowsError()); }

// Every call on these paths goes through the long form, which reaches past
// MAX_PATH.
std::wstring Long(const fs::path& path) {
  std::wstring full = LongForm(path);
  if (full.empty()) Fail(path);
  return full;
}

// The file that `target` names, past symbolic links, so that a link stays a
// link and the file it names is the one rewritten: by the name the system
// knows the open file under.
fs::path FileOf(const fs::path& target, HANDLE handle) {
  const DWORD attributes = ::GetFileAttributesW(Long(target).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail(target);
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return target;
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
    if (size == 0) Fail(target);
    // Too small: the size needed, the terminating null included.
    if (size < name.size()) {
      name.resize(size);
      return name;
    }
    name.resize(size);
  }
}

}  // namespace

ReplacementFile::ReplacementFile(const fs::path& target, platform::OpenFile& original)
    : shown_(target), target_(FileOf(target, original.handle())) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(original.handle(), &info)) Fail(shown_);
  if (info.nNumberOfLinks > 1) {
    throw zip::ArchiveError(shown_, {},
                            "it has " + std::to_string(info.nNumberOfLinks) +
                                " names (hard links), and a rewrite would leave the others with the old archive");
  }
  // Beside the target, so that the replacement stays within one volume. A
  // short name that says which file it replaces, by its number: only a run
  // that holds the file makes one, so one found while this run holds it was
  // left by a run that ended before it could remove it. Hidden from
  // listings as a dot name is elsewhere.
  wchar_t number[17];
  std::swprintf(number, 17, L"%08lx%08lx", info.nFileIndexHigh, info.nFileIndexLow);
  temporary_ = target_.parent_path() / (L".zarnik-" + std::wstring(number));
  const std::wstring temporary = Long(temporary_);
  for (int attempt = 0;; ++attempt) {
    const HANDLE handle =
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      if (!::CloseHandle(handle)) {
        const std::error_code reason = LastWindowsError();
        ::DeleteFileW(temporary.c_str());
        throw FileError(temporary_, reason);
      }
      break;
    }
    const std::error_code reason = LastWindowsError();
    if (reason.value() != ERROR_FILE_EXISTS || attempt > 0 || !::DeleteFileW(temporary.c_str())) {
      throw zip::ArchiveError(shown_, {}, "no new file can be made beside it: " + reason.message());
    }
  }
  try {
    file_.emplace(temporary_, platform::FileAccess::ReadWrite);
  } catch (...) {
    ::DeleteFileW(temporary.c_str());
    throw;
  }
}

ReplacementFile::~ReplacementFile() {
  file_.reset();
  if (!replaced_) ::DeleteFileW(LongForm(temporary_).c_str());
}

void ReplacementFile::Replace(platform::OpenFile& original) {
  file_->Flush();
  file_->Close();
  const std::wstring target = Long(target_);
  const std::wstring temporary = Long(temporary_);
  // The new archive takes the old one's attributes, the hidden mark aside.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail(shown_);
  if (!::SetFileAttributesW(temporary.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN})) Fail(temporary_);
  original.Close();
  // ReplaceFileW keeps what the old file is: its ACL, attributes, alternate
  // streams, creation time and short name.
  if (!::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr)) Fail(shown_);
  replaced_ = true;
}

}  // namespace zarnik
