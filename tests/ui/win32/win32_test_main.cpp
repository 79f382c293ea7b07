// Runs the window tests with the toolkit set up as the program sets it up.

#include <gtest/gtest.h>

#include "build_info.h"
#include "ui/toolkit/program.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  zarnik::ui::Toolkit toolkit(argc, argv, {zarnik::kProductName, zarnik::kProductVersion});
  return RUN_ALL_TESTS();
}
