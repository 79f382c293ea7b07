// Runs the widget tests on Qt's offscreen platform, with the toolkit set
// up as the program sets it up.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "build_info.h"
#include "ui/toolkit/program.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  testing::InitGoogleTest(&argc, argv);
  zarnik::ui::Toolkit toolkit(argc, argv, {zarnik::kProductName, zarnik::kProductVersion});
  return RUN_ALL_TESTS();
}
