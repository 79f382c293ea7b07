#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "beside_file_posix.h"
#include "engine/os/file_error.h"
#include "engine/os/patched_in_place.h"
#include "engine/os/removed_on_signal.h"
#include "patched_in_place_steps.h"

namespace zarnik::os {
namespace {

namespace fs = std::filesystem;
using namespace patch_steps;

std::string Reason(int error) { return std::system_category().message(error); }

fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

struct stat StatOf(int descriptor, const fs::path& shown) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) throw FileError(shown, {errno, std::system_category()});
  return info;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

PatchedFile IdentityOf(const struct stat& info) {
  PatchedFile file;
  file.volume = static_cast<std::uint64_t>(info.st_dev);
  const auto number = static_cast<std::uint64_t>(info.st_ino);
  for (std::size_t i = 0; i < sizeof number; ++i) file.number[i] = static_cast<unsigned char>(number >> (8 * i));
  file.size = static_cast<std::uint64_t>(info.st_size);
  return file;
}

// The folder that holds a file, open while this lasts.
class Folder {
 public:
  Folder(const fs::path& target, OpenFile& file)
      : descriptor_(FolderHolding(target, file.descriptor(), target, file_path_)) {}
  ~Folder() { ::close(descriptor_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  int get() const { return descriptor_; }
  // The file's path, past a link, and its name in the folder.
  const fs::path& file_path() const { return file_path_; }
  std::string file_name() const { return file_path_.filename().string(); }
  fs::path Beside(const std::string& name) const { return FolderOf(file_path_) / name; }

  // Returns once the folder's names are on stable storage: the journal's
  // before the file is written, its removal after.
  void Flush(const fs::path& shown, const std::string& journal) const {
    if (::fsync(descriptor_) != 0) throw CannotWrite(shown, journal, Reason(errno));
  }
  void Flush() const {
    if (::fsync(descriptor_) != 0) throw FileError(FolderOf(file_path_), {errno, std::system_category()});
  }

 private:
  fs::path file_path_;
  int descriptor_;
};

// Removes the journal `name` while that name still names `journal`, open as
// `descriptor`; where the name has come to name another file, what the
// journal holds is taken out through the descriptor instead, so that it can
// never be taken for a whole journal. Returns 0, or errno.
int RemoveJournal(const Folder& folder, const std::string& name, const struct stat& journal, int descriptor) {
  if (NamesFile(folder.get(), name, journal)) return ::unlinkat(folder.get(), name.c_str(), 0) == 0 ? 0 : errno;
  if (descriptor >= 0 && (::ftruncate(descriptor, 0) != 0 || ::fsync(descriptor) != 0)) return errno;
  return 0;
}

}  // namespace

void PatchInPlace(const fs::path& target, OpenFile& file, std::vector<PatchRegion> regions) {
  regions = InOrder(std::move(regions));
  if (regions.empty()) return;
  const struct stat opened = StatOf(file.descriptor(), target);
  const Folder folder(target, file);
  // One that takes new names but keeps every one (chattr +a) would keep the
  // journal for ever, and each later run would undo the patch.
  switch (UnchangeableFolder(folder.get())) {
    case FolderAttribute::AppendOnly: throw Unchangeable(target, "append-only");
    case FolderAttribute::Immutable: throw Unchangeable(target, "immutable");
    case FolderAttribute::None: break;
  }
  RefuseUnlessBefore(file, regions, target);
  const PatchJournal journal{IdentityOf(opened), std::move(regions)};
  const std::string bytes = EncodeJournal(journal);
  if (bytes.size() > kMostJournalBytes) throw TooBig(target);

  const std::string name = JournalName(journal.file);
  // Removed by a signal before the file is written, from before it exists:
  // one just after it is made would otherwise leave it behind.
  RemovedOnSignal removal(folder.get(), name);
  // Made here and never through a link, and from now on reached only
  // through this descriptor.
  const int made = ::openat(folder.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (made < 0) {
    const int reason = errno;
    struct stat found {};
    if (reason == EEXIST && ::fstatat(folder.get(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0) {
      if (const char* what = NotALeftover(found, opened)) throw Taken(target, name, what);
      throw Unrecovered(target, name);
    }
    throw CannotMake(target, Reason(reason));
  }
  OpenFile journal_file(folder.Beside(name), made);
  const struct stat journal_made = StatOf(made, target);
  removal.Made(made);

  // Until the first byte of the file is written, a failure removes the
  // journal; from then on the journal stays unless the file is put back.
  bool needed = false;
  try {
    try {
      // Root's journal beside another user's file is that user's, so that
      // a run of theirs may take it up after a crash.
      if (::geteuid() == 0 && opened.st_uid != 0 && ::fchown(made, opened.st_uid, opened.st_gid) != 0) {
        throw CannotWrite(target, name, Reason(errno));
      }
      journal_file.WriteAt(bytes, 0);
      journal_file.Flush();
    } catch (const FileError& error) {
      throw CannotWrite(target, name, error.reason());
    }
    folder.Flush(target, name);
    if (!NamesFile(folder.get(), name, journal_made)) throw MovedWhileMade(target, name);
    // The next run finds the journal beside the file by the file's name.
    if (!NamesFile(folder.get(), folder.file_name(), opened)) throw FolderMoved(target);

    removal.Hold();
    // A failing write or flush of the file leaves it closed (see
    // OpenFile), and the journal for the next run to put it back
    // from.
    needed = true;
    WriteRegions(file, journal.regions, false);
    file.Flush();
  } catch (...) {
    if (!needed) RemoveJournal(folder, name, journal_made, journal_file.descriptor());
    throw;
  }
  if (const int reason = RemoveJournal(folder, name, journal_made, journal_file.descriptor()); reason != 0) {
    throw CannotRemove(target, name, Reason(reason), false);
  }
  folder.Flush();
}

std::optional<fs::path> JournalBeside(const fs::path& target, OpenFile& file) {
  try {
    const std::string name = JournalName(IdentityOf(StatOf(file.descriptor(), target)));
    const Folder folder(target, file);
    struct stat found {};
    if (::fstatat(folder.get(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0) return folder.Beside(name);
  } catch (const FileError&) {
    // A folder that cannot be looked in tells nothing of a journal.
  } catch (const ReplaceError&) {
    // Nor does one that no longer holds the file by its name.
  }
  return std::nullopt;
}

std::optional<JournalFound> RecoverIfInterrupted(const fs::path& target, OpenFile& file) {
  const struct stat opened = StatOf(file.descriptor(), target);
  const PatchedFile identity = IdentityOf(opened);
  const std::string name = JournalName(identity);
  const Folder folder(target, file);
  struct stat found {};
  if (::fstatat(folder.get(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw CannotRead(target, name, Reason(errno));
  }
  // Never followed, opened through or removed unless it can be this
  // program's: anyone else's file there would otherwise be written into
  // this one.
  if (const char* what = NotALeftover(found, opened)) throw Taken(target, name, what);
  // Not blocking, in case a pipe has been swapped in since.
  const int descriptor =
      ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) throw CannotRead(target, name, Reason(errno));
  OpenFile journal_file(folder.Beside(name), descriptor);
  const struct stat read = StatOf(descriptor, target);
  if (!SameFile(read, found) || NotALeftover(read, opened) != nullptr) throw MovedWhileRead(target, name);

  std::optional<PatchJournal> journal;
  if (static_cast<std::uint64_t>(read.st_size) <= kMostJournalBytes) {
    std::string bytes(static_cast<std::size_t>(read.st_size), '\0');
    try {
      bytes.resize(journal_file.ReadAt(bytes, 0));
    } catch (const FileError& error) {
      throw CannotRead(target, name, error.reason());
    }
    journal = DecodeJournal(bytes);
  }
  if (journal && journal->file != identity) throw AnotherFilesJournal(target, name);
  if (journal) {
    WriteRegions(file, journal->regions, true);
    file.Flush();
  }
  if (const int reason = RemoveJournal(folder, name, read, -1); reason != 0) {
    throw CannotRemove(target, name, Reason(reason), journal.has_value());
  }
  folder.Flush();
  return JournalFound{journal ? JournalFound::Kind::RolledBack : JournalFound::Kind::TornRemoved, folder.Beside(name)};
}

}  // namespace zarnik::os
