#pragma once

// The windows that each window test starts from. The shared tests of a
// window and each backend's own tests of it form one test suite, so they
// share its fixture.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/os/path_text.h"
#include "support/files.h"
#include "ui/form1.h"
#include "ui/shared/probe.h"

namespace zarnik::test {

// The main window, shown.
class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    form_.Show();
    probe::LetEventsRun();
  }

  Form1 form_;
};

// The main window, whose banner opens the About box.
class AboutBox : public MainWindow {
 protected:
  static void ClickBanner() { probe::Click(probe::Find("Form1", "Image1")); }
};

// The main window and a map to choose in the open-file dialog.
class MapChooser : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    WriteFile(map_, "IBSP.body");
  }

  const TempDir dir_;
  const std::filesystem::path map_ = dir_ / os::PathFromText("carte é.bsp");
};

// The main window, used from the keyboard.
class Keyboard : public MainWindow {};

}  // namespace zarnik::test
