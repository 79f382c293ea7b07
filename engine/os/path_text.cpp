/*
 * Carries paths to and from UTF-8 bytes held in plain char strings, whatever the platform's native
 * encoding.
 */
#include "engine/os/path_text.h"

namespace zarnik::os {

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

std::filesystem::path PathFromText(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace zarnik::os
