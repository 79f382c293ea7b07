#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zarnik::test {

// A fresh folder that is removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  // In `parent` rather than in the system's temporary folder.
  explicit TempDir(const std::filesystem::path& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// Sets the file's length without writing the bytes in between, so that a
// file of many GiB costs next to no disk space.
void ResizeSparse(const std::filesystem::path& path, std::uint64_t length);

// A file of `length` bytes that begins with `head` and ends with "tail",
// with nothing written in between (see ResizeSparse).
void WriteSparseFile(const std::filesystem::path& path, std::string_view head, std::uint64_t length);

// Writes or reads bytes at an offset, past 4 GiB too, with the system's own
// calls (the C++ streams of some platforms seek with 32-bit offsets).
void WriteFileAt(const std::filesystem::path& path, std::uint64_t offset, std::string_view bytes);
std::string ReadFileAt(const std::filesystem::path& path, std::uint64_t offset, std::size_t size);

}  // namespace zarnik::test
