/*
 * Turns the program's arguments into Options, or into an exit status when there is nothing to run.
 * The options are first declared on a CLI11 app, then the arguments are scanned against that app
 * for unknown options, and only then does CLI11 parse them. The scan needs the declarations to be
 * complete, since it looks each name up in the app. Mode and paths are put together last, from
 * locals that the parse has filled.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "build_info.h"
#include "engine/os/path_text.h"
#include "help_format.h"
#include "quoted_path.h"

namespace zarnik::cli {
namespace {

// A long option is looked up whole, so a shortened name such as --rec counts as unknown.
bool IsKnownOption(const CLI::App& app, std::string_view argument) {
  if (argument.starts_with("--")) return app.get_option_no_throw(std::string(argument)) != nullptr;
  // A cluster of short flags, as in -rn.
  for (const char flag : argument.substr(1)) {
    // Each character must be a flag of its own: -rn passes as -r and -n, while -q.bsp fails at the
    // dot.
    if (app.get_option_no_throw(std::string{'-', flag}) == nullptr) return false;
  }
  return true;
}

// The first argument before "--" that looks like an option but is none.
// CLI11 would take it for something else: "-x.bsp" for a missing PATH,
// "-q.bsp" for -q.
const char* FindUnknownOption(const CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    // The size test lets a lone "-" through and keeps front() off an empty argument.
    if (argument.size() > 1 && argument.front() == '-' && !IsKnownOption(app, argument)) return argv[i];
  }
  return nullptr;
}

}  // namespace

// `exit_status` is set only when no options are returned; otherwise it keeps the caller's value.
std::optional<Options> ParseCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, int& exit_status) {
  CLI::App app{"Upgrade BSP version 46 map files to version 47, in place.", "zarnik-cli"};
  app.formatter(std::make_shared<HelpFormat>());
  app.set_help_flag("-h,--help", "display this help and exit");
  app.set_version_flag("--version", std::string("zarnik-cli ") + kProductVersion,
                       "output version information and exit");
  app.footer(
      "Only a file that begins with \"IBSP.\" is upgraded: its fifth byte becomes \"/\";\n"
      "every other byte and the file's length stay as they are. Other files are not\n"
      "written to. File names are printed quoted for the shell where they need it.\n"
      "A file whose name ends in .pk3 (any case) is a zip archive of maps: each entry\n"
      "whose name ends in .bsp is done as a file would be, with one line for each,\n"
      "and every other entry keeps its bytes.\n"
      "To name a file that begins with '-', put '--' before it.\n"
      "\n"
      "Examples:\n"
      "  zarnik-cli q3dm17.bsp      Upgrade one map.\n"
      "  zarnik-cli -r -n maps      Tell what upgrading every map below maps would do.\n"
      "  zarnik-cli -i *.bsp        Tell what each file is and whether it is whole.\n"
      "  zarnik-cli mappack.pk3     Upgrade the maps inside a map pack.\n"
      "\n"
      "Exit status:\n"
      " 0  if no file failed,\n"
      " 1  if a file failed (or, with --info, is damaged or unreadable) or standard\n"
      "    output could not be written,\n"
      " 2  if the command line is wrong.");

  Options options;
  // CLI11 keeps references to these variables and to the fields of `options`, and writes them
  // during app.parse, so they hold only their defaults until then.
  bool revert = false, info = false;
  std::vector<std::string> paths;
  app.add_option("PATH", paths, "Map files and .pk3 archives (folders too, with --recursive)")
      ->required()
      ->type_name("");
  app.add_flag("-r,--recursive", options.recursive,
               "a PATH may be a folder: do every file below it whose name ends in .bsp or .pk3 (any case); "
               "symbolic links below it are not followed, to folders or to files");
  auto* dry_run = app.add_flag("-n,--dry-run", options.dry_run, "write nothing; say what would be done");
  auto* info_flag = app.add_flag("-i,--info", info, "tell what each file is, from its header; write nothing");
  app.add_flag("--revert", revert, "turn upgraded maps back into version 46 maps")->excludes(info_flag);
  info_flag->excludes(dry_run);
  app.add_flag("--check", options.check,
               "with --info: read each map inside a .pk3 whole, against the CRC-32 and size the archive records, "
               "so that damage past a map's header is found too")
      ->needs(info_flag);
  app.add_flag("-q,--quiet", options.quiet, "print failures only");
  app.add_flag("--json", options.json,
               "print one JSON object a line for each file and map, failures included, and a last one with "
               "the tally")
      ->excludes(info_flag);

#ifdef _WIN32
  // Windows' own way to ask for help, before "--", is --help. Any other
  // argument that begins with '/' is a path from the drive's root
  // (/maps/q3dm1.bsp), not an option as CLI11 takes it there.
  app.allow_windows_style_options(false);
  // `argv` is pointed at `args`, which may point into `help`, so both must live until the parse is
  // done. The caller's own array is left unchanged.
  std::string help = "--help";
  std::vector<char*> args(argv, argv + argc);
  for (int i = 1; i < argc && std::string_view(args[i]) != "--"; ++i) {
    if (std::string_view(args[i]) == "/?") args[i] = help.data();
  }
  argv = args.data();
#endif
  // Since this runs before the parse, an unknown option is reported even when --help is also
  // given.
  if (const char* unknown = FindUnknownOption(app, argc, argv)) {
    err << "zarnik-cli: unknown option " << QuotedText(unknown, Quoting::Always)
        << " (to name a file that begins with '-', put '--' before it)\n";
    exit_status = upgrade::kExitBadUsage;
    return std::nullopt;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also throws for --help and --version, with the Success code; app.exit then prints the
    // text on `out`. Real errors get one line on `err` and the program's own status in place of
    // CLI11's codes.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      exit_status = app.exit(error, out, err);
      return std::nullopt;
    }
    err << "zarnik-cli: " << error.what() << " (see zarnik-cli --help)\n";
    exit_status = upgrade::kExitBadUsage;
    return std::nullopt;
  }

  // --info and --revert exclude each other, so at most one is set here and the order of the tests
  // does not matter.
  options.mode = info ? Mode::Info : revert ? Mode::Revert : Mode::Upgrade;
  // The arguments are UTF-8 on every platform.
  for (const std::string& path : paths) options.paths.push_back(os::PathFromText(path));
  return options;
}

}  // namespace zarnik::cli
