#include <QFile>
#include <QIcon>
#include <stdexcept>

#include "ui/toolkit/qt/native.h"

namespace zarnik::ui::detail {
namespace {

QString ResourcePath(Asset asset) {
  switch (asset) {
    case Asset::ProgramIcon: return QStringLiteral(":/assets/zarnik.ico");
    case Asset::Banner: return QStringLiteral(":/assets/banner.gif");
    case Asset::LinkPointer: return QStringLiteral(":/assets/link.cur");
  }
  throw std::logic_error("unknown asset");
}

}  // namespace

QPixmap LoadPixmap(Asset asset) {
  QPixmap pixmap(ResourcePath(asset));
  if (pixmap.isNull())
    throw std::runtime_error("cannot load the built-in picture " + ResourcePath(asset).toStdString());
  return pixmap;
}

QIcon LoadIcon(Asset asset) {
  // Every size the icon file holds, for the title bar, the task switcher
  // and the window list to choose from.
  QIcon icon(ResourcePath(asset));
  if (icon.availableSizes().isEmpty())
    throw std::runtime_error("cannot load the built-in icon " + ResourcePath(asset).toStdString());
  return icon;
}

QCursor LoadCursor(Asset asset) {
  // Qt reads a cursor file's picture but not its hot spot, so it is given here.
  if (asset == Asset::LinkPointer) return QCursor(LoadPixmap(asset), 1, 2);
  return QCursor(LoadPixmap(asset));
}

}  // namespace zarnik::ui::detail
