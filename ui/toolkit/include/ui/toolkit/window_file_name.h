#pragma once

#include <string_view>

namespace zarnik::ui {

// Whether the windows take `name`, a file's path as the system gave it (on
// Windows, as NameText gives it). They show and hand on UTF-8 only: a name
// in another encoding would come back from them changed, naming some other
// file. The command line, a drop and Browse all ask this.
bool WindowTakesFileName(std::string_view name);

}  // namespace zarnik::ui
