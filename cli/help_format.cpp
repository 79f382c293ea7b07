/*
 * Builds the --help text in one string: usage line and description, then an entry per option, then
 * the footer. Each entry's names are padded and appended before AppendWrapped runs, because that
 * function works out its starting column from the text already in the string.
 */
#include "help_format.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace zarnik::cli {
namespace {

constexpr std::size_t kWidth = 80;
constexpr std::size_t kDescriptionColumn = 21;

std::string OptionNames(const CLI::Option& option) {
  std::string names = "  ";
  const auto& shorts = option.get_snames();
  // Four blanks take the width of a missing "-x, ", so long names line up.
  names += shorts.empty() ? "    " : "-" + shorts.front() + ", ";
  const auto& longs = option.get_lnames();
  if (!longs.empty()) names += "--" + longs.front();
  return names;
}

// Wraps `text` at spaces into lines that start at kDescriptionColumn.
void AppendWrapped(std::string& out, const std::string& text) {
  std::istringstream words(text);
  // With no newline yet, rfind gives npos and the unsigned arithmetic wraps round to the whole
  // length.
  std::size_t column = out.size() - out.rfind('\n') - 1;
  bool first = true;
  for (std::string word; words >> word; first = false) {
    // A line may fill exactly 80 columns; the first word is never moved down, however long.
    if (!first && column + 1 + word.size() > kWidth) {
      out += '\n' + std::string(kDescriptionColumn, ' ');
      column = kDescriptionColumn;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
  }
}

}  // namespace

std::string HelpFormat::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const {
  std::string out = "Usage: " + name + " [OPTION]... PATH...\n" + app->get_description() + "\n\n";
  // Help and version come last, as in GNU tools.
  std::vector<const CLI::Option*> options;
  for (const CLI::Option* option : app->get_options()) {
    const bool last = option == app->get_help_ptr() || option == app->get_version_ptr();
    if (!option->get_positional() && !last) options.push_back(option);
  }
  for (const CLI::Option* last : {app->get_help_ptr(), app->get_version_ptr()}) {
    if (last != nullptr) options.push_back(last);
  }
  for (const CLI::Option* option : options) {
    std::string line = OptionNames(*option);
    // Names of 19 characters end at column 21; 20 or more push the description right, still two
    // spaces away.
    line.resize(std::max(line.size() + 2, kDescriptionColumn), ' ');
    out += line;
    AppendWrapped(out, option->get_description());
    out += '\n';
  }
  return out + "\n" + app->get_footer() + "\n";
}

}  // namespace zarnik::cli
