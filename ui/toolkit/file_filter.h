#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarnik::ui {

struct FileFilterEntry {
  std::string description;
  std::vector<std::string> patterns;

  friend bool operator==(const FileFilterEntry&, const FileFilterEntry&) = default;
};

// Splits a filter of the form "Description|pattern|Description|pattern",
// where one entry's patterns are separated by ';'. Throws
// std::invalid_argument for a filter whose parts do not pair up.
std::vector<FileFilterEntry> ParseFileFilter(std::string_view filter);

}  // namespace zarnik::ui
