#pragma once

// The engine's table of cases: the cases every platform shares are in
// upgrade_file_test.cpp, each platform's own in a file beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>

#include "engine/upgrade/upgrade_file.h"
#include "support/files.h"

namespace zarnik::test {

using Arrange = std::function<std::filesystem::path(const TempDir&)>;
using Check = std::function<void(const std::filesystem::path&)>;

struct EngineCase {
  std::string name;
  Arrange arrange;
  std::string expected;  // "Upgraded", "Unchanged" or what Refused gives
  Check check;
  bool unprivileged = false;  // POSIX: the call runs as an unprivileged user
};

inline std::ostream& operator<<(std::ostream& out, const EngineCase& c) { return out << c.name; }

class UpgradeFileTest : public testing::TestWithParam<EngineCase> {};

// A case of ChangeMapVersion: the same, with the change and the mode.
struct ChangeCase {
  std::string name;
  Arrange arrange;
  upgrade::VersionChange change;
  upgrade::ChangeMode mode;
  std::string expected;  // "Changed", "AlreadyDone", "NotApplicable" or what Refused gives
  Check check;
  bool unprivileged = false;
};

inline std::ostream& operator<<(std::ostream& out, const ChangeCase& c) { return out << c.name; }

class ChangeMapVersionTest : public testing::TestWithParam<ChangeCase> {};

extern const std::string kMap46;
extern const std::string kMap47;
extern const std::string kQuake3;    // a version-46 map with its 17 lumps
extern const std::string kUpgraded;  // the same, upgraded

// What a failed call gives for this reason: its portable meaning where it
// has one (no such file, permission denied), so that one table serves the
// error codes of every platform.
std::string Refused(std::error_code reason);
std::string Refused(std::errc reason);

// Runs one case's call: as the unprivileged user when the case asks so.
std::string RunAsCaseSays(const EngineCase& c, const std::function<std::string()>& step);
std::string RunAsCaseSays(const ChangeCase& c, const std::function<std::string()>& step);

Arrange FileHolding(std::string bytes, std::string utf8_name = "map.bsp");
Check Holds(std::string bytes);
Check HasType(std::filesystem::file_type type);

}  // namespace zarnik::test
