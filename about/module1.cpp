#include "module1.h"

#include <algorithm>
#include <cctype>

#include "ui/toolkit/shell.h"
#include "ui/toolkit/window.h"

namespace zarnik {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

bool IsWebAddress(std::string_view target) {
  return StartsWithNoCase(target, "https://") || StartsWithNoCase(target, "http://");
}

}  // namespace

void ShellOpen(const ui::Window& owner, std::string_view target, std::int32_t show_command) {
  // The shell would also run programs and open local files; the link only
  // ever needs a web page.
  if (!IsWebAddress(target)) return;
  ui::OpenWebPage(owner.Handle(), target, show_command);
}

}  // namespace zarnik
