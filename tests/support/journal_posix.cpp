/*
 * Takes a file's identity and its journal's name from stat, which follows links: a link yields the
 * numbers of the file it points to.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "support/journal.h"

namespace zarnik::test {
namespace {

struct stat StatOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    throw std::runtime_error("stat " + file.string() + ": " + std::strerror(errno));
  }
  return info;
}

}  // namespace

os::PatchedFile IdentityOf(const std::filesystem::path& file) {
  const struct stat info = StatOf(file);
  os::PatchedFile identity{static_cast<std::uint64_t>(info.st_dev), {}, static_cast<std::uint64_t>(info.st_size)};
  // The inode goes in lowest byte first: 0x1234 is stored as 0x34, 0x12 and then zeros.
  for (std::size_t i = 0; i < 8; ++i) identity.number[i] = static_cast<unsigned char>(info.st_ino >> (8 * i));
  return identity;
}

std::string JournalNameOf(const std::filesystem::path& file) {
  std::ostringstream name;
  name << ".zarnik-journal-" << std::hex << StatOf(file).st_ino;
  return name.str();
}

}  // namespace zarnik::test
