#include "ui/form1.h"

#include <string>

#include "build_info.h"
#include "engine/os/file_error.h"
#include "engine/os/path_text.h"
#include "engine/upgrade/upgrade_file.h"
#include "status_texts.h"
#include "ui/toolkit/program.h"
#include "ui/toolkit/wait_cursor.h"

namespace zarnik {
namespace {

constexpr ui::Colour kBackground = 0x36362E;

}  // namespace

Form1::Form1()
    : Window({"Form1", "Zarnik - Vantrel", ui::BorderStyle::ToolWindow, 5520, 1605, ui::Asset::ProgramIcon}),
      Text1(*this, {"Text1", {240, 120, 4095, 285}, "Map file"}),
      Command3(*this, {"Command3", {4440, 120, 735, 315}}, "Browse"),
      Label1(*this, {"Label1", {240, 480, 4935, 495}}, ui::LabelStyle(kStartText).Bordered().Centred().StatusRegion()),
      Command1(*this, {"Command1", {240, 1080, 1095, 375}}, "Upgrade"),
      Command2(*this, {"Command2", {2400, 1080, 1095, 375}}, "Exit"),
      Image1(*this, {"Image1", {3840, 1080, 1320, 465}, "About Zarnik"}, ui::Asset::Banner),
      CommonDialog1(*this, "CommonDialog1") {
  Command1.SetEnabled(false);
  Command1.OnClick([this] { Command1_Click(); });
  Command2.OnClick([this] { Command2_Click(); });
  Command3.OnClick([this] { Command3_Click(); });
  Image1.OnClick([this] { Image1_Click(); });
  OnFileDropped([this](std::string_view path) { ChooseMap(path); });
  // The keyboard's way to what the banner shows.
  OnHelpRequested([this] { Image1_Click(); });
  SetTabOrder({&Command1, &Text1, &Command2, &Command3});
}

void Form1::Form_Load() { SetBackColor(kBackground); }

void Form1::Form_QueryUnload() { ui::EndProgram(); }

void Form1::Command1_Click() {
  const std::string map_path = Text1.Text();
  if (map_path == "" || map_path == " ") {
    Label1.SetCaption(kNoFileText);
    Command1.SetEnabled(false);
    return;
  }
  try {
    const upgrade::UpgradeOutcome outcome = [&] {
      // The upgrade waits up to five seconds for a file that another
      // program holds locked.
      const ui::WaitCursor busy;
      return upgrade::UpgradeFile(os::PathFromText(map_path));
    }();
    Label1.SetCaption(outcome == upgrade::UpgradeOutcome::Upgraded ? kUpgradedText : kUnchangedText);
  } catch (const os::FileError& error) {
    // The window stays usable: the user can pick another file or fix this one.
    Label1.SetCaption(kFailedText);
    ui::ShowErrorBox(kProductName, "The map could not be upgraded.\n\nFile: " + os::PathText(error.path()) +
                                       "\nReason: " + error.reason());
  }
}

void Form1::Command2_Click() { ui::EndProgram(); }

void Form1::Image1_Click() { about_box_.Show(); }

}  // namespace zarnik
