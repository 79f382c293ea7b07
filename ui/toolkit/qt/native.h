#pragma once

// What the Qt implementation of the toolkit layer shares between its files.

#include <QColor>
#include <QCursor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>
#include <string_view>

#include "ui/toolkit/units.h"

namespace zarnik::ui {

class Window;

namespace detail {

// The top-level widget behind a Window: turns Qt's close requests and keys
// into the window's events.
class WindowWidget final : public QWidget {
 public:
  explicit WindowWidget(Window& owner) : owner_(owner) {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Window& owner_;
};

struct NativeWindow {
  std::unique_ptr<WindowWidget> widget;
};

struct NativeControl {
  std::unique_ptr<QWidget> widget;
};

// Qt places widgets in device-independent pixels, 1/96 inch each, and
// scales them to the display itself.
inline constexpr Twips kTwipsPerPixel = 15;

inline int ToPixels(Twips twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

inline QRect ToPixels(const Placement& at) {
  return {ToPixels(at.left), ToPixels(at.top), ToPixels(at.width), ToPixels(at.height)};
}

inline QColor ToQColor(Colour colour) { return {RedOf(colour), GreenOf(colour), BlueOf(colour)}; }

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The built-in pictures.
QPixmap LoadPixmap(Asset asset);
QCursor LoadCursor(Asset asset);

}  // namespace detail
}  // namespace zarnik::ui
