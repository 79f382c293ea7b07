#pragma once

#include <filesystem>

namespace zarnik::test {

// Another process that holds an exclusive lock (flock) on a file for as
// long as this object lives, as a second program using the file would.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& file);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  void Release();

  int pid_ = -1;
  int release_ = -1;  // closing it tells the holder to end
};

}  // namespace zarnik::test
