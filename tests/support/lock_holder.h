#pragma once

#include <filesystem>

namespace zarnik::test {

enum class LockKind {
  Whole,   // flock
  Record,  // a POSIX record lock (fcntl, lockf) over the whole file
};

// Another process that holds an exclusive lock on a file for as long as this
// object lives, as a second program using the file would.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& file, LockKind kind = LockKind::Whole);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Lets the lock go, and returns once the holder has ended.
  void Release();

 private:
  int pid_ = -1;
  int release_ = -1;  // closing it tells the holder to end
};

}  // namespace zarnik::test
