#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "qt/native.h"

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

QPixmap LoadPixmap(Asset asset) {
  QPixmap pixmap(ResourcePath(asset));
  if (pixmap.isNull())
    throw std::runtime_error("cannot load the built-in picture " + ResourcePath(asset).toStdString());
  return pixmap;
}

}  // namespace

QIcon LoadIcon(Asset asset) {
  // Every size the icon file holds, for the title bar, the task switcher
  // and the window list to choose from.
  QIcon icon(ResourcePath(asset));
  if (icon.availableSizes().isEmpty())
    throw std::runtime_error("cannot load the built-in icon " + ResourcePath(asset).toStdString());
  return icon;
}

namespace {

// Of pictures drawn for several scales, the one nearest to `ratio`.
template <typename Picture>
const Picture& Nearest(const std::vector<Picture>& drawn, qreal ratio) {
  const Picture* best = &drawn.front();
  for (const Picture& picture : drawn) {
    if (std::abs(picture.scale - ratio) < std::abs(best->scale - ratio)) best = &picture;
  }
  return *best;
}

struct DrawnFile {
  qreal scale;
  const char* path;
};

}  // namespace

QPixmap LoadPixmap(Asset asset, qreal ratio) {
  if (asset != Asset::Banner) return LoadPixmap(asset);
  static const std::vector<DrawnFile> banners{{1, ":/assets/banner.gif"},
                                              {1.25, ":/assets/banner@1.25x.gif"},
                                              {1.5, ":/assets/banner@1.5x.gif"},
                                              {2, ":/assets/banner@2x.gif"}};
  const DrawnFile& nearest = Nearest(banners, ratio);
  QPixmap pixmap(QString::fromLatin1(nearest.path));
  if (pixmap.isNull()) throw std::runtime_error(std::string("cannot load the built-in picture ") + nearest.path);
  // Shown at the design's size, in the display's finer pixels.
  pixmap.setDevicePixelRatio(nearest.scale);
  return pixmap;
}

QCursor LoadCursor(Asset asset, qreal ratio) {
  if (asset != Asset::LinkPointer) return QCursor(LoadPixmap(asset));
  // The pointer file holds the hand drawn at several sizes.
  struct Drawn {
    qreal scale;
    QImage image;
  };
  std::vector<Drawn> drawn;
  QImageReader reader(ResourcePath(asset));
  do {
    const QImage image = reader.read();
    if (!image.isNull()) drawn.push_back({image.width() / 32.0, image});
  } while (reader.jumpToNextImage());
  if (drawn.empty()) throw std::runtime_error("cannot load the built-in pointer " + ResourcePath(asset).toStdString());
  QPixmap pixmap = QPixmap::fromImage(Nearest(drawn, ratio).image);
  pixmap.setDevicePixelRatio(Nearest(drawn, ratio).scale);
  // Qt reads a cursor file's pictures but not its hot spot, so it is given
  // here, at the fingertip, in the design's pixels.
  return QCursor(pixmap, 1, 2);
}

}  // namespace zarnik::ui::detail
