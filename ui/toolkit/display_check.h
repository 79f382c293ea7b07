#pragma once

#include <optional>
#include <string>

namespace zarnik::ui {

// Why no window can be shown, or nothing when one can. Asked before the
// toolkit starts, because some toolkits end the process when they find no
// display they can use.
std::optional<std::string> DisplayUnavailable();

}  // namespace zarnik::ui
