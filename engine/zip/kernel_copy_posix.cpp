/*
 * Copies a range between two files by repeated copy_file_range calls, since one call may copy less
 * than asked, and returns the count reached when the kernel refuses.
 */
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/os/file_error.h"
#include "kernel_copy.h"

namespace zarnik::zip {
namespace {

// A copy the kernel will not make between these two files, where reading
// and writing still can.
bool IsRefusal(int error) { return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

std::uint64_t CopyInKernel(os::OpenFile& source, std::uint64_t from, os::OpenFile& target, std::uint64_t at,
                           std::uint64_t count) {
  std::uint64_t done = 0;
  while (done < count) {
    // Built anew from done each round; passing offsets by pointer leaves both descriptors' own
    // file positions unmoved.
    auto in = static_cast<off_t>(from + done);
    auto out = static_cast<off_t>(at + done);
    const ssize_t copied = ::copy_file_range(source.descriptor(), &in, target.descriptor(), &out,
                                             static_cast<std::size_t>(count - done), 0);
    // Zero means the source has ended; without this break the loop would never finish.
    if (copied == 0) break;
    if (copied < 0) {
      if (errno == EINTR) continue;
      if (IsRefusal(errno)) break;
      throw os::FileError(target.path(), std::error_code(errno, std::system_category()));
    }
    done += static_cast<std::uint64_t>(copied);
  }
  return done;
}

}  // namespace zarnik::zip
