#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zarnik::ui {

// One item dragged over a window: a local file's path as UTF-8 text as far
// as the system gives it, or nullopt for anything else (a web address, a
// piece of text).
using DraggedItem = std::optional<std::string>;

// The file a drop of `items` chooses: exactly one local file whose name is
// UTF-8 and that is not a folder. Anything else is refused with nullopt.
std::optional<std::string> DroppedFile(const std::vector<DraggedItem>& items);

}  // namespace zarnik::ui
