#include <windows.h>

#include <string>

#include "engine/file_error.h"
#include "engine/windows_error.h"
#include "engine/zip/replacement_file.h"

namespace zarnik {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path) { throw FileError(path, LastWindowsError()); }

}  // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target)) {
  // Beside the target, so that the move is a rename within one volume; the
  // name is hidden from listings as a dot name is elsewhere.
  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(L".");
  for (unsigned attempt = 0;; ++attempt) {
    const std::wstring name = L"." + target_.filename().wstring() + L".zarnik-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
    temporary_ = folder / name;
    const HANDLE handle =
        ::CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      if (!::CloseHandle(handle)) {
        const std::error_code reason = LastWindowsError();
        ::DeleteFileW(temporary_.c_str());
        throw FileError(temporary_, reason);
      }
      break;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS || attempt == 100) Fail(target_);
  }
  try {
    file_.emplace(temporary_, platform::FileAccess::ReadWrite);
  } catch (...) {
    ::DeleteFileW(temporary_.c_str());
    throw;
  }
}

ReplacementFile::~ReplacementFile() {
  file_.reset();
  if (!replaced_) ::DeleteFileW(temporary_.c_str());
}

void ReplacementFile::Replace(platform::OpenFile& original) {
  file_->Flush();
  file_->Close();
  // The new archive takes the old one's attributes, the hidden mark aside.
  const DWORD attributes = ::GetFileAttributesW(target_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) Fail(target_);
  if (!::SetFileAttributesW(temporary_.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN})) Fail(temporary_);
  original.Close();
  // Write-through: the move is on disk when the call returns, which is what
  // flushing the folder does elsewhere.
  if (!::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Fail(target_);
  }
  replaced_ = true;
}

}  // namespace zarnik
