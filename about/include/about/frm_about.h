#pragma once

#include "ui/toolkit/controls.h"
#include "ui/toolkit/window.h"

namespace zarnik {

// The About box: the program's name and version, a disclaimer and a link to
// the maker's web page.
class frmAbout final : public ui::Window {
 public:
  frmAbout();

 private:
  void cmdOK_Click();
  void Label1_Click();

  ui::PushButton cmdOK;
  ui::PictureBox Picture1;
  ui::Label lblTitle;
  ui::Label lblVersion;
  ui::Label lblDisclaimer;
  ui::Label Label1;  // the link
};

}  // namespace zarnik
