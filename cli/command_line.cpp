#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "build_info.h"

namespace zarnik::cli {

std::optional<Options> ParseCommandLine(int argc, char** argv, int& exit_status) {
  CLI::App app{"Upgrades BSP version 46 map files to version 47, in place.", "zarnik-cli"};
  app.set_version_flag("--version", std::string("zarnik-cli ") + kProductVersion);
  app.footer(
      "Each file that begins with \"IBSP.\" has its version byte rewritten to \"/\"; every other\n"
      "byte and the file's length stay as they are. Other files are not written to.\n"
      "Exit status: 0 when no file failed, 1 when any failed, 2 for bad usage.");

  Options options;
  std::vector<std::string> paths;
  app.add_option("PATH", paths, "Map files to upgrade (folders too, with --recursive)")->required()->type_name("");
  app.add_flag("-r,--recursive", options.recursive,
               "Upgrade every *.bsp file below each folder named (links to folders are not followed)");
  app.add_flag("-n,--dry-run", options.dry_run, "Open read-only, write nothing, and tell what would happen");
  app.add_flag("-q,--quiet", options.quiet, "Print failures only");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      exit_status = app.exit(error);
      return std::nullopt;
    }
    std::cerr << "zarnik-cli: " << error.what() << " (see zarnik-cli --help)\n";
    exit_status = kExitBadUsage;
    return std::nullopt;
  }

  options.paths.assign(paths.begin(), paths.end());
  return options;
}

}  // namespace zarnik::cli
