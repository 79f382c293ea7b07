/*
 * Builds the main window and ties its clicks, drops and help key to their handlers. The chosen
 * path is kept in Text1 alone: ChooseMap puts it there and Command1_Click reads it back, then runs
 * the upgrade aside. That job hands back a function which ends in ShowReport or ShowFailure, and
 * these set the status line and open the message boxes.
 */
#include "ui/form1.h"

#include <string>

#include "build_info.h"
#include "chosen_file.h"
#include "engine/os/file_error.h"
#include "engine/os/path_text.h"
#include "engine/upgrade/archive_error.h"
#include "status_texts.h"
#include "ui/toolkit/program.h"
#include "ui/toolkit/utf8_text.h"
#include "ui/toolkit/work_aside.h"

namespace zarnik {
namespace {

constexpr ui::Colour kBackground = 0x36362E;

// The error box names no more maps than fit on a screen.
constexpr std::size_t kFailedMapsNamed = 10;

// An empty `map` leaves its line out, as for a failure that concerns the file as a whole. The
// map's name goes through PrintableText because a pack may hold any bytes as an entry name.
std::string FailureText(std::string_view what, const std::filesystem::path& path, const std::string& map,
                        const std::string& reason) {
  std::string text(what);
  text.append("\n\nFile: ").append(os::PathText(path));
  if (!map.empty()) text.append("\nMap: ").append(ui::PrintableText(map));
  return text.append("\nReason: ").append(reason);
}

// The first line counts all failures, while the list stops at kFailedMapsNamed. With 12 failed
// maps it says 12, names the first ten and ends in "and 2 more."; with exactly ten there is no
// such ending.
std::string FailedMapsText(const std::filesystem::path& path, const std::vector<FailedMap>& failed) {
  std::string text = failed.size() == 1 ? std::string("A map in the pack could not be upgraded; it is left as it was.")
                                        : std::to_string(failed.size()) +
                                              " maps in the pack could not be upgraded; they are left as they were.";
  text.append("\n\nFile: ").append(os::PathText(path));
  for (std::size_t i = 0; i < failed.size() && i < kFailedMapsNamed; ++i) {
    text.append("\n\nMap: ").append(ui::PrintableText(failed[i].name)).append("\nReason: ").append(failed[i].reason);
  }
  if (failed.size() > kFailedMapsNamed) {
    text.append("\n\nand ").append(std::to_string(failed.size() - kFailedMapsNamed)).append(" more.");
  }
  return text;
}

std::string RestoredText(const std::filesystem::path& path) {
  return "An earlier upgrade or revert of this pack was cut off before it ended, so the pack was first put back "
         "as it was before that run.\n\nFile: " +
         os::PathText(path);
}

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
  // No map is chosen yet; ChooseMap enables the button.
  Command1.SetEnabled(false);
  Command1.OnClick([this] { Command1_Click(); });
  Command2.OnClick([this] { Command2_Click(); });
  Command3.OnClick([this] { Command3_Click(); });
  Image1.OnClick([this] { Image1_Click(); });
  // A dropped file takes the same way as one picked with Browse, so ChooseMap's check for a
  // running upgrade holds for it too.
  OnFileDropped([this](std::string_view path) { ChooseMap(path); });
  // The keyboard's way to what the banner shows.
  OnHelpRequested([this] { Image1_Click(); });
  SetTabOrder({&Command1, &Text1, &Command2, &Command3});
}

void Form1::Form_Load() { SetBackColor(kBackground); }

void Form1::Form_QueryUnload() { ui::EndProgram(); }

// The upgrade runs aside, so that the window goes on painting while it
// waits for a map that another program holds locked or rewrites a large
// pack; until it has ended, Upgrade and Browse do nothing.
void Form1::Command1_Click() {
  if (ui::Busy()) return;
  const std::string map_path = Text1.Text();
  // A single space is what Command3_Click leaves in the field when its dialog fails. The button
  // may still be enabled from an earlier choice then, so the text has to be checked here; the
  // button stays disabled until a map is chosen again.
  if (map_path == "" || map_path == " ") {
    Label1.SetCaption(kNoFileText);
    Command1.SetEnabled(false);
    return;
  }
  // The job holds its own copy of the path and touches no control itself; only the function it
  // returns does. UpgradeCutOff is not caught here, so it leaves the job as an exception and no
  // such function is returned.
  ui::RunAside([this, path = os::PathFromText(map_path)](std::stop_token ending) -> std::function<void()> {
    try {
      // UpgradeChosenFile runs while this capture is being set up, inside the try, so what it
      // throws reaches the handlers below. The returned function only carries the finished report.
      return [this, path, report = UpgradeChosenFile(path, ending)] { ShowReport(path, report); };
    } catch (const os::FileError& error) {
      // The error is captured by value, because the function is called after this handler has
      // ended.
      return [this, error] {
        ShowFailure(FailureText("The map could not be upgraded.", error.path(), {}, error.reason()));
      };
    } catch (const upgrade::ArchiveError& error) {
      return [this, error] {
        ShowFailure(FailureText("The pack could not be upgraded.", error.path(), error.entry(), error.reason()));
      };
    }
  });
}

// The notice about a restored pack comes first, whatever the upgrade then did. A pack with some
// maps upgraded and some failed keeps the caption for success and still gets the error box; only
// when none was upgraded does it count as a failure.
void Form1::ShowReport(const std::filesystem::path& path, const ChosenFileReport& report) {
  if (report.restored) ui::ShowNoticeBox(kProductName, RestoredText(path));
  if (report.failed_maps.empty()) {
    Label1.SetCaption(report.upgraded ? kUpgradedText : kUnchangedText);
    return;
  }
  // The other maps of the pack were upgraded all the same.
  if (report.upgraded) {
    Label1.SetCaption(kUpgradedText);
    ui::ShowErrorBox(kProductName, FailedMapsText(path, report.failed_maps));
  } else {
    ShowFailure(FailedMapsText(path, report.failed_maps));
  }
}

void Form1::ShowFailure(const std::string& text) {
  // The window stays usable: the user can pick another file or fix this one.
  Label1.SetCaption(kFailedText);
  ui::ShowErrorBox(kProductName, text);
}

void Form1::Command2_Click() { ui::EndProgram(); }

void Form1::Image1_Click() { about_box_.Show(); }

}  // namespace zarnik
