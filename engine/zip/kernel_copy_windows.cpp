#include "kernel_copy.h"

namespace zarnik::zip {

// Windows has no copy between two open handles; the caller's large reads
// and writes do it.
std::uint64_t CopyInKernel(os::OpenFile&, std::uint64_t, os::OpenFile&, std::uint64_t, std::uint64_t) { return 0; }

}  // namespace zarnik::zip
