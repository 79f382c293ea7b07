#pragma once

// The exit statuses of Zarnik's programs, as their manual pages and the
// README tell them: zarnik-cli ends with kExitSomeFailed when a file
// failed, and both programs with kExitBadUsage for bad usage.

namespace zarnik::upgrade {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitBadUsage = 2;

}  // namespace zarnik::upgrade
