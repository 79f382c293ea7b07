#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "about/frm_about.h"
#include "ui/toolkit/common_dialog.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/single_window.h"
#include "ui/toolkit/window.h"

namespace zarnik {

struct ChosenFileReport;

// The main window: the map's path, the status line, Browse, Upgrade, Exit
// and the maker's banner.
class Form1 final : public ui::Window {
 public:
  Form1();

  // Chooses the map to upgrade, as Browse does with the file picked there;
  // nothing while an upgrade runs.
  void ChooseMap(std::string_view path);

 protected:
  void Form_Load() override;
  void Form_QueryUnload() override;

 private:
  void Command1_Click();  // Upgrade
  void Command2_Click();  // Exit
  void Command3_Click();  // Browse, in map_chooser.cpp
  void Image1_Click();    // the banner: shows the About box
  void ShowReport(const std::filesystem::path& path, const ChosenFileReport& report);
  void ShowFailure(const std::string& text);

  ui::LockedTextBox Text1;  // the map's path
  ui::PushButton Command3;
  ui::Label Label1;  // the status line
  ui::PushButton Command1;
  ui::PushButton Command2;
  ui::Image Image1;
  ui::CommonDialog CommonDialog1;
  ui::SingleWindow<frmAbout> about_box_;
};

}  // namespace zarnik
