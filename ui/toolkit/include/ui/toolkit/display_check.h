#pragma once

#include <optional>
#include <string>

namespace zarnik::ui {

// Why no window can be shown, or nothing when one can. Asked before the
// toolkit starts, because some toolkits end the process when they find no
// display they can use. When several displays are named and the one the
// toolkit would try first does not answer, the toolkit is pointed at the
// one that does.
std::optional<std::string> DisplayUnavailable();

}  // namespace zarnik::ui
