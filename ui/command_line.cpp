#include "command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>
#include <string_view>

#include "build_info.h"
#include "ui/toolkit/utf8_text.h"
#include "ui/toolkit/window_file_name.h"

namespace zarnik {
namespace {

#ifdef _WIN32
// Shown in a message box, in its proportional font and wrapped to its
// width: short sentences, each on a line of its own, and the other
// program's name alone on its line, where the box cannot break it at its
// hyphen.
constexpr char kHelp[] =
    "Zarnik upgrades a map file from BSP version 46 to version 47, in place.\n\n"
    "Open a map or a map pack (.pk3) with zarnik.exe, or drop it onto zarnik.exe's icon.\n"
    "The window then opens with that map chosen, as if picked with Browse.\n"
    "Several maps open in a window each.\n\n"
    "zarnik.exe --version tells the version.\n\n"
    "For cmd, PowerShell and batch work there is a command-line tool:\n"
    "zarnik-cli.exe\n";

EndAtOnce BadUsage(const std::string& why) {
  return {"Zarnik did not start.\n\n" + ui::PrintableText(why) + ".\n\nzarnik.exe --help tells how to start it.\n",
          upgrade::kExitBadUsage};
}
#else
EndAtOnce BadUsage(const std::string& why) {
  return {"zarnik: " + ui::PrintableText(why) + " (see zarnik --help)\n", upgrade::kExitBadUsage};
}
#endif

}  // namespace

std::variant<OpenWindow, EndAtOnce> ReadCommandLine(const std::vector<std::string>& args) {
  CLI::App app{"Upgrades a BSP version 46 map file to version 47, in place, in a small window.", "zarnik"};
#ifdef _WIN32
  app.set_version_flag("--version", std::string("Zarnik, version ") + kProductVersion + ".");
#else
  app.set_version_flag("--version", std::string("zarnik ") + kProductVersion);
  app.footer(
      "With PATH, the window opens with that map or map pack (.pk3) chosen, as if\n"
      "picked with Browse; Upgrade then rewrites it; each further PATH opens in a\n"
      "window of its own.\n"
      "Without a graphical display zarnik ends at once with status 1. For shells\n"
      "and batch work there is zarnik-cli.");
#endif
  std::vector<std::string> map_paths;
  app.add_option("PATH", map_paths, "The map file to choose at start")->type_name("");

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
#ifdef _WIN32
  // Windows' own way to ask for help, before "--", is --help. Any other
  // argument that begins with '/' is a path from the drive's root, not an
  // option as CLI11 takes it there.
  app.allow_windows_style_options(false);
  for (std::size_t i = 1; i < argv.size() && std::string_view(argv[i]) != "--"; ++i) {
    if (std::string_view(argv[i]) == "/?") argv[i] = "--help";
  }
#endif
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() != static_cast<int>(CLI::ExitCodes::Success)) return BadUsage(error.what());
#ifdef _WIN32
    if (dynamic_cast<const CLI::CallForHelp*>(&error) != nullptr) return EndAtOnce{kHelp, 0};
#endif
    std::ostringstream out;
    app.exit(error, out, out);
    return EndAtOnce{out.str(), 0};
  }

  if (map_paths.empty()) return OpenWindow{};
  for (const std::string& map_path : map_paths) {
    if (!ui::WindowTakesFileName(map_path)) return BadUsage("the map's name is not valid UTF-8: " + map_path);
  }
  return OpenWindow{map_paths.front(), {map_paths.begin() + 1, map_paths.end()}};
}

}  // namespace zarnik
