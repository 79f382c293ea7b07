#include <iostream>

#include "ui/toolkit/start_up.h"

namespace zarnik::ui {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

// Started from a terminal or a desktop entry, the program speaks to its
// standard streams, which a desktop keeps in its session log.
void ShowStartUpText(std::string_view, std::string_view text, StartUpTextKind kind) {
  (kind == StartUpTextKind::kInformation ? std::cout : std::cerr) << text << std::flush;
}

}  // namespace zarnik::ui
