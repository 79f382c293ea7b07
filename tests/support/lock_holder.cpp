/*
 * Forks a child that takes the lock and keeps it until told to end. One pipe carries the child's
 * answer, so the constructor returns only once the lock is held; the other has its writing end
 * closed by Release, which then waits for the child.
 */
#include "support/lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace zarnik::test {

LockHolder::LockHolder(const std::filesystem::path& file, LockKind kind) {
  int ready[2], release[2];
  if (::pipe(ready) != 0 || ::pipe(release) != 0)
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  if (pid_ == 0) {
    // Only async-signal-safe calls here: the test process may have threads.
    ::close(ready[0]);
    ::close(release[1]);
    // A record lock for writing needs a file open for writing.
    const int fd = ::open(file.c_str(), kind == LockKind::Whole ? O_RDONLY : O_RDWR);
    // Both calls wait until the lock is free. A length of 0 reaches from the start to the file's
    // end, however far it grows.
    const int status = kind == LockKind::Whole ? ::flock(fd, LOCK_EX) : ::lockf(fd, F_LOCK, 0);
    const char locked = fd >= 0 && status == 0 ? 'y' : 'n';
    if (::write(ready[1], &locked, 1) != 1) ::_exit(1);
    char ignored;
    while (::read(release[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_ = release[1];
  // Stays 'n' if the child ends without an answer.
  char locked = 'n';
  while (::read(ready[0], &locked, 1) < 0 && errno == EINTR) {
  }
  ::close(ready[0]);
  if (locked != 'y') {
    // The destructor does not run after a throw here, so the child is reaped first.
    Release();
    throw std::runtime_error("cannot lock " + file.string());
  }
}

LockHolder::~LockHolder() { Release(); }

void LockHolder::Release() {
  // Closing comes before waitpid, as the child waits on this pipe. The -1 values make a second
  // call do nothing.
  if (release_ >= 0) ::close(release_);
  release_ = -1;
  if (pid_ > 0) {
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

}  // namespace zarnik::test
