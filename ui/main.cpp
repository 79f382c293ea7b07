// zarnik: the desktop program.

#include <exception>
#include <string>
#include <variant>
#include <vector>

#include "build_info.h"
#include "command_line.h"
#include "ui/form1.h"
#include "ui/toolkit/display_check.h"
#include "ui/toolkit/program.h"
#include "ui/toolkit/start_up.h"

namespace {

void Say(const std::string& text, zarnik::ui::StartUpTextKind kind) {
  zarnik::ui::ShowStartUpText(zarnik::kProductName, text, kind);
}

// The command line is read before the display is checked, so help, version and usage errors are
// told even where no window can be shown.
int Start(int argc, char** argv) {
  const auto request = zarnik::ReadCommandLine(zarnik::ui::ProgramArguments(argc, argv));
  if (const auto* end = std::get_if<zarnik::EndAtOnce>(&request)) {
    Say(end->text,
        end->exit_status == 0 ? zarnik::ui::StartUpTextKind::kInformation : zarnik::ui::StartUpTextKind::kError);
    return end->exit_status;
  }
  if (const auto problem = zarnik::ui::DisplayUnavailable()) {
    Say("zarnik: " + *problem + '\n', zarnik::ui::StartUpTextKind::kError);
    return 1;
  }
  const auto& open = std::get<zarnik::OpenWindow>(request);
  int place = 0;
  // Places count from 1 for the further maps. With three maps named, the first is chosen in this
  // window and the other two are started with places 1 and 2.
  for (const std::string& other : open.other_maps) zarnik::ui::StartWithMap(other, ++place);
  // The toolkit sees the program's name only: a map named like one of its
  // own options ("-reverse") must not change the window.
  int toolkit_argc = 1;
  // The toolkit is declared before the window, so it is set up first and destroyed last.
  zarnik::ui::Toolkit toolkit(toolkit_argc, argv, {zarnik::kProductName, zarnik::kProductVersion});
  zarnik::Form1 main_window;
  if (open.map_path) main_window.ChooseMap(*open.map_path);
  return toolkit.Run(main_window);
}

}  // namespace

// Exceptions from start-up or from the running window that derive from std::exception end here,
// with their text shown and status 1.
int main(int argc, char** argv) {
  try {
    return Start(argc, argv);
  } catch (const std::exception& error) {
    Say(std::string("zarnik: ") + error.what() + '\n', zarnik::ui::StartUpTextKind::kError);
    return 1;
  }
}
