#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace zarnik::cli {

// --help laid out as GNU tools do, within 80 columns: the usage line, the
// purpose, the options with their descriptions wrapped, then the footer.
class HelpFormat : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
};

}  // namespace zarnik::cli
