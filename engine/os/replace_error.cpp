/*
 * Joins path and reason into one message; the base reads both before the members move them.
 */
#include "engine/os/replace_error.h"

#include <utility>

#include "engine/os/path_text.h"

namespace zarnik::os {

ReplaceError::ReplaceError(std::filesystem::path path, std::string reason)
    : std::runtime_error(PathText(path) + ": " + reason), path_(std::move(path)), reason_(std::move(reason)) {}

}  // namespace zarnik::os
