#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zarnik::os {

// A path as UTF-8 text and back, the same on every platform. On POSIX a
// path is bytes and both directions keep them as they are, invalid UTF-8
// included, so PathFromText(PathText(p)) == p.
std::string PathText(const std::filesystem::path& path);
std::filesystem::path PathFromText(std::string_view utf8);

}  // namespace zarnik::os
