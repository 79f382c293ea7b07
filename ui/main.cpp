// zarnik: the desktop program.

#include <iostream>

#include "build_info.h"
#include "ui/form1.h"
#include "ui/toolkit/program.h"

int main(int argc, char** argv) {
  if (const auto problem = zarnik::ui::DisplayProblem()) {
    std::cerr << "zarnik: " << *problem << '\n';
    return 1;
  }
  zarnik::ui::Toolkit toolkit(argc, argv, {zarnik::kProductName, zarnik::kProductVersion});
  zarnik::Form1 main_window;
  return toolkit.Run(main_window);
}
