/*
 * Turns a filter string into entries by splitting twice, at '|' into alternating descriptions and
 * pattern parts, then at ';' within each pattern part.
 */
#include "file_filter.h"

#include <stdexcept>

namespace zarnik::ui {
namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    // For the last part end is npos, and substr clamps the huge count to what is left.
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(std::string_view filter) {
  if (filter.empty()) return {};
  const std::vector<std::string> parts = Split(filter, '|');
  if (parts.size() % 2 != 0) throw std::invalid_argument("file filter without a pattern: " + std::string(filter));
  std::vector<FileFilterEntry> entries;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    // "Text|" splits into two parts, so it passes the pairing check and is caught here.
    if (parts[i + 1].empty()) throw std::invalid_argument("file filter entry without a pattern: " + parts[i]);
    entries.push_back({parts[i], Split(parts[i + 1], ';')});
  }
  return entries;
}

}  // namespace zarnik::ui
