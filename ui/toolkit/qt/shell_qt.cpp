#include <QDesktopServices>
#include <QUrl>

#include "qt/native.h"
#include "ui/toolkit/shell.h"

namespace zarnik::ui {

// The desktop opens the address in its own process, so this returns at once;
// owner and show command have no meaning for it.
void OpenWebPage(NativeHandle, std::string_view url, int) {
  QDesktopServices::openUrl(QUrl(detail::ToQString(url), QUrl::StrictMode));
}

}  // namespace zarnik::ui
