#include "ui/toolkit/window_file_name.h"

#include "engine/os/utf8.h"

namespace zarnik::ui {

bool WindowTakesFileName(std::string_view name) { return os::IsUtf8(name); }

}  // namespace zarnik::ui
