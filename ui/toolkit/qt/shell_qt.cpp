#include <QDesktopServices>
#include <QUrl>

#include "ui/toolkit/qt/native.h"
#include "ui/toolkit/shell.h"

namespace zarnik::ui {

// The desktop opens the file or address in its own process, so this returns
// at once; parameters, folder and show command have no meaning for it.
void OpenWithShell(NativeHandle, std::string_view verb, std::string_view file, std::string_view, std::string_view,
                   int) {
  if (detail::ToQString(verb).compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) return;
  const QString target = detail::ToQString(file);
  const QUrl url(target, QUrl::StrictMode);
  QDesktopServices::openUrl(url.isValid() && !url.scheme().isEmpty() ? url : QUrl::fromLocalFile(target));
}

}  // namespace zarnik::ui
