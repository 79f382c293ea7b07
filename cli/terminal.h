#pragma once

namespace zarnik::cli {

// Whether standard error is a terminal (on Windows, a console), where a
// line may be redrawn in place.
bool StandardErrorIsTerminal();

}  // namespace zarnik::cli
