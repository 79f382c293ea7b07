// Opening a web page, and what is said when it cannot be opened, on every
// backend.

#include "ui/toolkit/shell.h"

#include <string>

#include "backend.h"
#include "ui/toolkit/program.h"

namespace zarnik::ui {

void OpenWebPage(NativeHandle owner, std::string_view url, int show_command) {
  detail::StartBrowser(owner, url, show_command, [address = std::string(url)](std::string_view reason) {
    RunHandler([&] {
      ShowErrorBox(detail::ProgramName(),
                   "The web page could not be opened.\n\nAddress: " + address + "\nReason: " + std::string(reason));
    });
  });
}

}  // namespace zarnik::ui
