#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <thread>

#include "cli/cli_runner.h"
#include "support/files.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// A link re-pointed between a map and a device while zarnik-cli opens it
// again and again: the device must never be opened for reading or writing,
// and each attempt ends as a regular-file result or a clean refusal.
TEST(SwapRace, DeviceBehindASwappedLinkIsNeverOpened) {
  const TempDir dir;
  const fs::path map = dir / "map.bsp";
  const fs::path link = dir / "link.bsp";
  const fs::path device_log = dir / "devices.log";
  WriteFile(map, "IBSP/map body");
  fs::create_symlink(map, link);

  std::atomic<bool> done{false};
  std::thread swapper([&] {
    const fs::path spare = dir / "spare.bsp";
    for (bool to_device = true; !done; to_device = !to_device) {
      // A spare left by a failed rename is renamed on the next turn.
      if (::symlink(to_device ? "/dev/null" : map.c_str(), spare.c_str()) != 0 && errno != EEXIST) continue;
      ::rename(spare.c_str(), link.c_str());
    }
  });
  constexpr int kAttempts = 2000;
  const std::vector<std::string> args(kAttempts, link.string());
  const ProcessResult result =
      RunCli(args, {{"LD_PRELOAD", ZARNIK_FAULT_LIBRARY}, {"ZARNIK_DEVICE_LOG", device_log.string()}});
  done = true;
  swapper.join();

  EXPECT_FALSE(fs::exists(device_log)) << "opened a device, first as " << ReadFile(device_log).substr(0, 200);
  int unchanged = 0, refused = 0;
  std::istringstream out(result.out), err(result.err);
  std::string line;
  while (std::getline(out, line) && line == "unchanged " + link.string() + " (already version 47)") ++unchanged;
  while (std::getline(err, line) &&
         line == "zarnik-cli: " + link.string() + ": Is a character device, not a regular file") {
    ++refused;
  }
  EXPECT_EQ(unchanged + refused, kAttempts) << result.out << result.err;
  EXPECT_EQ(result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1),
            "0 upgraded, " + std::to_string(unchanged) + " unchanged, " + std::to_string(refused) + " failed\n");
}

}  // namespace
}  // namespace zarnik::test
