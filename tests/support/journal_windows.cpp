/*
 * Asks Windows for a file's ID, volume and size through a short-lived handle, and derives the
 * journal's name from the first eight bytes of that ID.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "support/journal.h"

namespace zarnik::test {

os::PatchedFile IdentityOf(const std::filesystem::path& file) {
  // No access rights are requested and all sharing is allowed, so this works while another handle
  // has the file open for writing.
  const HANDLE handle = ::CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + file.string());
  FILE_ID_INFO id{};
  LARGE_INTEGER size{};
  const bool known =
      ::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) && ::GetFileSizeEx(handle, &size);
  ::CloseHandle(handle);
  if (!known) throw std::runtime_error("cannot tell the file ID of " + file.string());
  os::PatchedFile identity{id.VolumeSerialNumber, {}, static_cast<std::uint64_t>(size.QuadPart)};
  std::memcpy(identity.number.data(), id.FileId.Identifier, identity.number.size());
  return identity;
}

std::string JournalNameOf(const std::filesystem::path& file) {
  const os::PatchedFile identity = IdentityOf(file);
  std::uint64_t low = 0;
  // The lowest byte comes first: 0x34, 0x12 and then zeros give "1234" in the name.
  for (std::size_t i = 0; i < 8; ++i) low |= std::uint64_t{identity.number[i]} << (8 * i);
  // Sixteen hexadecimal digits for 64 bits, and the closing NUL.
  char number[17];
  std::snprintf(number, sizeof number, "%llx", static_cast<unsigned long long>(low));
  return ".zarnik-journal-" + std::string(number);
}

}  // namespace zarnik::test
