/*
 * Gives tests scratch folders and whole-file helpers that throw when a file cannot be opened or
 * written. A sparse file takes three steps in order: create it with its head, stretch it, then
 * write the tail.
 */
#include "support/files.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace zarnik::test {
namespace fs = std::filesystem;

TempDir::TempDir() : TempDir(fs::temp_directory_path()) {}

TempDir::TempDir(const fs::path& parent) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = parent / ("zarnik-test-" + std::to_string(random()));
    // False means the folder already exists, so another name is tried; other failures throw.
    if (fs::create_directory(path_)) return;
  }
  throw std::runtime_error("no fresh folder in " + parent.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests take rights away from files and folders; give them back so that
  // everything can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // Setting rights through a link would change its target. A folder gets its rights before the
    // increment has to list it.
    if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteSparseFile(const fs::path& path, std::string_view head, std::uint64_t length) {
  WriteFile(path, head);
  ResizeSparse(path, length);
  // The length must be at least 4, or this offset wraps around.
  WriteFileAt(path, length - 4, "tail");
}

}  // namespace zarnik::test
