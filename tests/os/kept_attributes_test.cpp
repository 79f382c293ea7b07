// What a rewritten archive keeps of the file it replaces, or why it is not
// rewritten: each case run as root and as users of its own (numeric ids,
// through setpriv), on the test folder's real file system.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/case_name.h"
#include "support/files.h"
#include "zip/archive_tools.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

struct KeptCase {
  std::string name;
  std::string arrange;              // arrange: shell commands run as root on $A, the archive, in the folder $D...
  std::vector<std::string> run_as;  // ...and setpriv's options for the run; none: as root
  std::string refusal;              // check: the reason the archive is not rewritten; none: it is, keeping all
};

std::ostream& operator<<(std::ostream& out, const KeptCase& c) { return out << c.name; }

// Owner, group, mode and link count, ACL, extended attributes of every
// namespace and file attributes, as the system's own tools show them.
std::string WhatTheFileIs(const fs::path& file) {
  const std::string path = file.string();
  std::string said;
  for (const std::vector<std::string>& tool :
       {std::vector<std::string>{"stat", "-c", "%u:%g %A %h", path},
        {"getfacl", "--omit-header", "--numeric", "--absolute-names", path},
        {"getfattr", "--dump", "--match=-", "--encoding=hex", "--absolute-names", path},
        {"lsattr", "-d", path}}) {
    const ProcessResult result = RunProcess(tool);
    said += result.out + result.err;
  }
  return said;
}

std::vector<std::string> CliAs(const fs::path& cli, const std::vector<std::string>& run_as,
                               std::vector<std::string> args) {
  args.insert(args.begin(), cli.string());
  if (run_as.empty()) return args;
  std::vector<std::string> argv{"setpriv"};
  argv.insert(argv.end(), run_as.begin(), run_as.end());
  argv.push_back("--");
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// A small ext4 file system mounted from an image, for a machine whose
// temporary folder cannot hold ACLs, attributes of every namespace or chattr
// attributes (a tmpfs of an older kernel).
class Ext4Folder {
 public:
  explicit Ext4Folder(const fs::path& folder) : folder_(folder) {
    const fs::path image = folder.string() + ".img";
    fs::create_directory(folder_);
    mounted_ = RunProcess({"truncate", "-s", "32M", image}).exit_status == 0 &&
               RunProcess({"mkfs.ext4", "-q", "-F", image}).exit_status == 0 &&
               RunProcess({"mount", "-o", "loop", image, folder_}).exit_status == 0;
  }
  ~Ext4Folder() {
    if (mounted_) RunProcess({"umount", folder_});
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path folder_;
  bool mounted_;
};

// Makes the archive in `folder` and arranges it; false when the file system
// cannot hold what the case asks.
bool Arrange(const KeptCase& c, const fs::path& folder, const fs::path& archive) {
  MakeArchive("stored map", archive);
  return RunProcess({"sh", "-ec", c.arrange, "sh"}, {{"A", archive.string()}, {"D", folder.string()}}).exit_status == 0;
}

class KeptOnRewrite : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptOnRewrite, EverythingOrTheArchiveIsLeftAlone) {
  const KeptCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  const TempDir dir;
  // A copy of the program that the other users can reach.
  const fs::path cli = dir / "zarnik-cli";
  fs::copy_file(ZARNIK_CLI, cli);
  fs::path folder = dir / "maps";
  fs::create_directory(folder);
  std::optional<Ext4Folder> ext4;
  if (!Arrange(c, folder, folder / "pack.pk3")) {
    ext4.emplace(dir / "ext4");
    folder = dir / "ext4";
    if (!ext4->mounted() || !Arrange(c, folder, folder / "pack.pk3")) {
      GTEST_SKIP() << "neither the temporary folder nor an ext4 image can hold this case";
    }
    fs::remove_all(folder / "lost+found");
  }
  const fs::path archive = folder / "pack.pk3";
  const std::string before = WhatTheFileIs(archive);
  const std::string bytes = ReadFile(archive);
  fs::copy_file(archive, dir / "original.zip");

  const ProcessResult dry = RunProcess(CliAs(cli, c.run_as, {"--dry-run", archive.string()}));
  const ProcessResult real = RunProcess(CliAs(cli, c.run_as, {archive.string()}));

  const std::string label = archive.string() + ":maps/q3dm17.bsp\n";
  if (c.refusal.empty()) {
    EXPECT_EQ(dry.out, "would upgrade " + label) << dry.err;
    EXPECT_EQ(real.out, "upgraded  " + label) << real.err;
    EXPECT_EQ(WhatTheFileIs(archive), before);
    EXPECT_EQ(OtherToolsOnRewritten(dir / "original.zip", archive, "upgrade", {"maps/q3dm17.bsp"}), "");
  } else {
    const std::string refused = "zarnik-cli: " + archive.string() + ": " + c.refusal + "\n";
    EXPECT_EQ(dry.err, refused);
    EXPECT_EQ(real.err, refused);
    EXPECT_EQ(real.exit_status, 1);
    EXPECT_EQ(ReadFile(archive), bytes);
    EXPECT_EQ(WhatTheFileIs(archive), before);
  }
  EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"pack.pk3"});
}

// Users and groups by number, which no account needs to exist for: 4242
// owns the packs; 4244 is in group 4243 as 4242 is; 4245 is a group of
// neither.
// cap_net_bind_service, permitted, as setcap writes it.
const std::string kCapability = "0x0100000200040000000000000000000000000000";

const std::vector<std::string> kAsOwner{"--reuid=4242", "--regid=4242", "--groups=4242,4243"};
const std::vector<std::string> kAsMember{"--reuid=4244", "--regid=4244", "--groups=4244,4243"};

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptOnRewrite,
    testing::ValuesIn(std::vector<KeptCase>{
        {"RootKeepsAUsersOwnerGroupAndSetuidBit", "chown 4242:4243 \"$A\"; chmod 4755 \"$A\"", {}, ""},
        {"RootKeepsTheAclAndItsMask", "chown 4242 \"$A\"; setfacl -m u:4244:rw,g::r \"$A\"", {}, ""},
        {"RootKeepsAttributesOfEveryNamespace",
         "setfattr -n user.origin -v pack \"$A\"; setfattr -n trusted.note -v kept \"$A\"",
         {},
         ""},
        // A write drops a file capability, so it is given again afterwards.
        {"RootKeepsAFileCapability",
         "chown 4242 \"$A\"; setfattr -n security.capability -v " + kCapability + " \"$A\"",
         {},
         ""},
        {"OwnerCannotGiveAFileCapability",
         "chown 4242:4242 \"$D\" \"$A\"; setfattr -n security.capability -v " + kCapability + " \"$A\"", kAsOwner,
         "its extended attribute security.capability cannot be kept: Operation not permitted"},
        {"RootKeepsTheFileAttributes", "chattr +d +A \"$A\"", {}, ""},
        {"OwnerKeepsGroupSetgidAclAndAttributes",
         "chown 4242:4243 \"$D\" \"$A\"; chmod 2664 \"$A\"; setfacl -m u:4244:rw \"$A\"; "
         "setfattr -n user.origin -v pack \"$A\"",
         kAsOwner, ""},
        {"GroupMemberCannotTakeOverTheOwnersPack", "chown 4242:4243 \"$D\" \"$A\"; chmod 775 \"$D\"; chmod 664 \"$A\"",
         kAsMember, "owned by another user; rewriting it would change its owner"},
        {"OwnerCannotKeepAGroupTheyAreNotIn", "chown 4242 \"$D\"; chown 4242:4245 \"$A\"", kAsOwner,
         "its group is one this user is not in; rewriting it would change its group"},
        {"StickyFolderWithAnotherUsersPack", "chmod 1777 \"$D\"; chown 4242 \"$A\"; chmod 666 \"$A\"", kAsMember,
         "owned by another user; rewriting it would change its owner"},
        {"FolderThatTakesNoNewFile", "chown 4242 \"$A\"", kAsOwner,
         "no new file can be made beside it: Permission denied"},
    }),
    CaseName{});

}  // namespace
}  // namespace zarnik::test
