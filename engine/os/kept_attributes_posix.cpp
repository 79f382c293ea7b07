#include <acl/libacl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/os/replace_error.h"
#include "kept_attributes.h"

namespace zarnik::os {
namespace {

namespace fs = std::filesystem;

// The chattr attributes a new file can be given. Immutable and append-only
// are not among them: a file that has them cannot be opened for writing,
// and so is refused before it comes to a copy.
constexpr int kCopiedFlags = (FS_FL_USER_MODIFIABLE & ~(FS_IMMUTABLE_FL | FS_APPEND_FL)) | FS_NOCOW_FL;

std::string Reason(int error) { return std::system_category().message(error); }

[[noreturn]] void Refuse(const fs::path& shown, const std::string& what) { throw ReplaceError(shown, what); }

struct stat StatOf(int descriptor, const fs::path& shown) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) Refuse(shown, "its owner and mode cannot be read: " + Reason(errno));
  return info;
}

// An attribute name as bytes a terminal shows harmlessly.
std::string Printable(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    if (c < 0x20 || c > 0x7e) c = '?';
  }
  return shown;
}

// The names of the file's extended attributes; none where the file system
// has none.
std::vector<std::string> AttributeNames(int descriptor, const fs::path& shown) {
  std::vector<char> names;
  for (;;) {
    const ssize_t size = ::flistxattr(descriptor, nullptr, 0);
    if (size < 0 && (errno == ENOTSUP || errno == ENOSYS)) return {};
    if (size < 0) Refuse(shown, "its extended attributes cannot be listed: " + Reason(errno));
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(descriptor, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) Refuse(shown, "its extended attributes cannot be listed: " + Reason(errno));
  }
  std::vector<std::string> list;
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    list.push_back(name);
  }
  return list;
}

std::vector<char> AttributeValue(int descriptor, const std::string& name, const fs::path& shown) {
  std::vector<char> value;
  for (;;) {
    const ssize_t size = ::fgetxattr(descriptor, name.c_str(), nullptr, 0);
    if (size >= 0) {
      value.resize(static_cast<std::size_t>(size));
      const ssize_t got = ::fgetxattr(descriptor, name.c_str(), value.data(), value.size());
      if (got >= 0) {
        value.resize(static_cast<std::size_t>(got));
        return value;
      }
    }
    if (errno != ERANGE)
      Refuse(shown, "its extended attribute " + Printable(name) + " cannot be read: " + Reason(errno));
  }
}

void KeepExtendedAttributes(int original, int copy, const fs::path& shown) {
  for (const std::string& name : AttributeNames(original, shown)) {
    // The ACLs, which are kept with the mode.
    if (name == "system.posix_acl_access" || name == "system.posix_acl_default") continue;
    const std::vector<char> value = AttributeValue(original, name, shown);
    // One the new file has already (a security label it was made with) is
    // not set again, which could need rights that keeping it does not.
    std::vector<char> present(value.size() + 1);
    const ssize_t present_size = ::fgetxattr(copy, name.c_str(), present.data(), present.size());
    if (present_size == static_cast<ssize_t>(value.size()) && std::equal(value.begin(), value.end(), present.begin())) {
      continue;
    }
    if (::fsetxattr(copy, name.c_str(), value.data(), value.size(), 0) != 0) {
      Refuse(shown, "its extended attribute " + Printable(name) + " cannot be kept: " + Reason(errno));
    }
  }
}

void KeepFileAttributes(int original, int copy, const fs::path& shown) {
  int flags = 0;
  if (::ioctl(original, FS_IOC_GETFLAGS, &flags) != 0) {
    // A file system without such attributes.
    if (errno == ENOTTY || errno == ENOTSUP || errno == EINVAL || errno == ENOSYS) return;
    Refuse(shown, "its file attributes cannot be read: " + Reason(errno));
  }
  int copy_flags = 0;
  if (::ioctl(copy, FS_IOC_GETFLAGS, &copy_flags) != 0) copy_flags = 0;
  const int wanted = (copy_flags & ~kCopiedFlags) | (flags & kCopiedFlags);
  if (wanted != copy_flags && ::ioctl(copy, FS_IOC_SETFLAGS, &wanted) != 0) {
    Refuse(shown, "its file attributes (as lsattr shows them) cannot be kept: " + Reason(errno));
  }
}

}  // namespace

void KeepOwnerAndFileAttributes(int original, int copy, const fs::path& shown) {
  const struct stat from = StatOf(original, shown);
  const struct stat to = StatOf(copy, shown);
  if ((to.st_uid != from.st_uid || to.st_gid != from.st_gid) && ::fchown(copy, from.st_uid, from.st_gid) != 0) {
    if (errno != EPERM) Refuse(shown, "its owner and group cannot be kept: " + Reason(errno));
    if (to.st_uid != from.st_uid) Refuse(shown, "owned by another user; rewriting it would change its owner");
    Refuse(shown, "its group is one this user is not in; rewriting it would change its group");
  }
  KeepFileAttributes(original, copy, shown);
}

void KeepModeAndExtendedAttributes(int original, int copy, const fs::path& shown) {
  KeepExtendedAttributes(original, copy, shown);
  // The ACL with the permission bits, through libacl, and the mode after it:
  // the ACL carries no setuid, setgid or sticky bit, and a mode set after an
  // ACL sets the ACL's mask from its group bits, which a stat of a file with
  // an ACL shows as the mask already.
  if (::perm_copy_fd(nullptr, original, nullptr, copy, nullptr) != 0) {
    Refuse(shown, "its permissions and ACL cannot be kept: " + Reason(errno));
  }
  const mode_t mode = StatOf(original, shown).st_mode & 07777;
  if (::fchmod(copy, mode) != 0) Refuse(shown, "its mode cannot be kept: " + Reason(errno));
  // The system drops a setgid bit it does not allow without saying so.
  if ((StatOf(copy, shown).st_mode & 07777) != mode) {
    Refuse(shown, "its mode cannot be kept: the system drops its setuid or setgid bit for this user");
  }
}

}  // namespace zarnik::os
