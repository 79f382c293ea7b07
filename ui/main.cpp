// zarnik: the desktop program.

#include <exception>
#include <iostream>
#include <variant>

#include "build_info.h"
#include "ui/command_line.h"
#include "ui/form1.h"
#include "ui/toolkit/display_check.h"
#include "ui/toolkit/program.h"

namespace {

int Start(int argc, char** argv) {
  const auto request = zarnik::ReadCommandLine(argc, argv);
  if (const auto* end = std::get_if<zarnik::EndAtOnce>(&request)) {
    (end->exit_status == 0 ? std::cout : std::cerr) << end->text;
    return end->exit_status;
  }
  if (const auto problem = zarnik::ui::DisplayUnavailable()) {
    std::cerr << "zarnik: " << *problem << '\n';
    return 1;
  }
  // The toolkit sees the program's name only: a map named like one of its
  // own options ("-reverse") must not change the window.
  int toolkit_argc = 1;
  zarnik::ui::Toolkit toolkit(toolkit_argc, argv, {zarnik::kProductName, zarnik::kProductVersion});
  zarnik::Form1 main_window;
  if (const auto& map_path = std::get<zarnik::OpenWindow>(request).map_path) main_window.ChooseMap(*map_path);
  return toolkit.Run(main_window);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Start(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "zarnik: " << error.what() << '\n';
    return 1;
  }
}
