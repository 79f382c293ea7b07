// Which drops a window takes, on every backend.

#include "dropped_file.h"

#include <filesystem>
#include <system_error>

#include "engine/path_text.h"
#include "engine/utf8.h"

namespace zarnik::ui {

std::optional<std::string> DroppedFile(const std::vector<DraggedItem>& items) {
  if (items.size() != 1 || !items.front()) return std::nullopt;
  const std::string& path = *items.front();
  // The window shows and hands on UTF-8 only; another name would come back
  // from it changed, naming some other file.
  if (path.empty() || !IsUtf8(path)) return std::nullopt;
  // A file that cannot be looked at is taken all the same: Upgrade then
  // reports why it cannot be opened.
  std::error_code error;
  if (std::filesystem::is_directory(PathFromText(path), error)) return std::nullopt;
  return path;
}

}  // namespace zarnik::ui
