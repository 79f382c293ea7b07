#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace zarnik::test {

enum class LockKind {
  Whole,   // flock
  Record,  // a POSIX record lock (fcntl, lockf) over the whole file
};

// A kind of lock, named for a test case.
struct LockCase {
  std::string name;
  LockKind kind;  // how the other program holds the file
};

inline std::ostream& operator<<(std::ostream& out, const LockCase& c) { return out << c.name; }

// Every kind of lock that another program may hold, for the tests that
// try each.
inline std::vector<LockCase> EveryLockKind() {
  return {{"Flock", LockKind::Whole}, {"PosixRecordLock", LockKind::Record}};
}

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
