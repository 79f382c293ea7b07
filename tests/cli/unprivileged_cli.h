#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/processes.h"

namespace zarnik::test {

// Steps about access rights run as an unprivileged user, from a copy of the
// program in a folder that user can reach.
class CliUnprivileged : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    std::filesystem::copy_file(ZARNIK_CLI, cli_);
  }

  ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), cli_);
    return RunProcess(AsUnprivileged(args));
  }

  const TempDir dir_;
  const std::filesystem::path cli_ = dir_ / "zarnik-cli";
};

}  // namespace zarnik::test
