#include "ui/command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "build_info.h"
#include "engine/utf8.h"
#include "ui/toolkit/utf8_text.h"

namespace zarnik {
namespace {

EndAtOnce BadUsage(const std::string& why) {
  return {"zarnik: " + ui::PrintableText(why) + " (see zarnik --help)\n", kExitBadUsage};
}

}  // namespace

std::variant<OpenWindow, EndAtOnce> ReadCommandLine(const std::vector<std::string>& args) {
  CLI::App app{"Upgrades a BSP version 46 map file to version 47, in place, in a small window.", "zarnik"};
  app.set_version_flag("--version", std::string("zarnik ") + kProductVersion);
#ifdef _WIN32
  // Shown in a message box, which wraps the lines to its own width.
  app.footer(
      "With PATH, the window opens with that map chosen, as if picked with Browse; Upgrade then rewrites it. For "
      "cmd, PowerShell and batch work there is zarnik-cli.");
#else
  app.footer(
      "With PATH, the window opens with that map chosen, as if picked with Browse;\n"
      "Upgrade then rewrites it. Without a graphical display zarnik ends at once\n"
      "with status 1. For shells and batch work there is zarnik-cli.");
#endif
  std::string map_path;
  const CLI::Option* path_option = app.add_option("PATH", map_path, "The map file to choose at start")->type_name("");

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() != static_cast<int>(CLI::ExitCodes::Success)) return BadUsage(error.what());
    std::ostringstream out;
    app.exit(error, out, out);
    return EndAtOnce{out.str(), 0};
  }

  if (path_option->count() == 0) return OpenWindow{};
  // The window shows and hands on UTF-8 only; a name in another encoding
  // would come back from it changed, naming some other file.
  if (!IsUtf8(map_path)) return BadUsage("the map's name is not valid UTF-8: " + map_path);
  return OpenWindow{map_path};
}

}  // namespace zarnik
