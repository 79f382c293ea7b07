// Which drops a window takes, on every backend.

#include "dropped_file.h"

#include <filesystem>
#include <system_error>

#include "engine/os/path_text.h"
#include "ui/toolkit/window_file_name.h"

namespace zarnik::ui {

std::optional<std::string> DroppedFile(const std::vector<DraggedItem>& items) {
  if (items.size() != 1 || !items.front()) return std::nullopt;
  const std::string& path = *items.front();
  if (path.empty() || !WindowTakesFileName(path)) return std::nullopt;
  // A file that cannot be looked at is taken all the same: Upgrade then
  // reports why it cannot be opened.
  std::error_code error;
  if (std::filesystem::is_directory(os::PathFromText(path), error)) return std::nullopt;
  return path;
}

}  // namespace zarnik::ui
