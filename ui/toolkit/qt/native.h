#pragma once

// What the Qt implementation of the toolkit layer shares between its files.

#include <QAccessible>
#include <QColor>
#include <QCursor>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "ui/toolkit/units.h"

namespace zarnik::ui {

class Control;
class Window;
enum class BorderStyle;

namespace detail {

// The top-level widget behind a Window: turns Qt's close requests, keys and
// drops into the window's events, keeps the window centred once the window
// manager has framed it, and grows the window and its controls with a font
// larger than the design's.
class WindowWidget final : public QWidget {
 public:
  WindowWidget(Window& owner, BorderStyle style) : border(style), owner_(owner) {}

  const BorderStyle border;

  // Centres the window, its frame included, on its screen, `place` steps
  // down and to the right of the centre (see WindowPlace); again once the
  // window manager reports the frame, which it adds only after the show.
  void Centre(int place);

  // The client area's size and each control's place, in pixels at the
  // design's font; both grow with a larger font.
  void SetDesignSize(QSize size);
  void PlaceControl(QWidget& control, QRect at);
  // Dresses the control for each scale of the window's font over the
  // design's: `fit` sets what grows with it (its own font, its picture) and
  // may size the control to its picture. Done at once and on every change.
  using Fit = std::function<void(QWidget& control, double scale)>;
  void FollowScale(QWidget& control, Fit fit);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void KeepCentred();
  QPoint CentredCorner() const;  // of the frame
  void PlaceFrame();
  // The window and its controls sized for its font.
  void FitFont();

  Window& owner_;
  // While the window settles after its first show, a move that leaves its
  // frame off centre (the window manager framing it) is undone, a few
  // times at most.
  int placements_left_ = 0;
  int place_ = 0;
  // A step down and to the right before the frame is known, in pixels.
  static constexpr int kCaptionStep = 24;
  QElapsedTimer framed_;  // since the window manager framed the window
  QSize design_size_;
  double scale_ = 1;
  struct Placed {
    QPointer<QWidget> control;
    QRect at;
    Fit fit;
  };
  std::vector<Placed> placed_;
  Placed& PlacedOf(QWidget& control);
};

// Asks the X window manager, before the window is mapped, for the frame of
// a fixed border: a close box, no minimize or maximize, not resizable.
// Nothing on other platforms.
void AskForFrame(QWidget& window);

// The program's default font, which the windows are laid out for.
QFont DesignFont();

// A label or picture that reports a click (the left button pressed and
// released on it), and what a screen reader is told it is.
class ClickableLabel final : public QLabel {
 public:
  ClickableLabel(QWidget* parent, Control& owner, QAccessible::Role role)
      : QLabel(parent), control(owner), accessible_role(role) {}
  Control& control;
  const QAccessible::Role accessible_role;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The locked text box, told apart from the open-file dialog's fields.
class LockedField final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
};

// What screen readers are told of the program's windows and controls
// beyond what Qt tells of its widgets; installed once, with the toolkit.
void InstallAccessibility();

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
inline Colour FromQColor(const QColor& colour) {
  return static_cast<Colour>(colour.red()) | static_cast<Colour>(colour.green()) << 8 |
         static_cast<Colour>(colour.blue()) << 16;
}

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The built-in pictures; those drawn for several scales as drawn nearest
// to a display's `ratio` of device pixels to the design's.
QPixmap LoadPixmap(Asset asset, qreal ratio);
QCursor LoadCursor(Asset asset, qreal ratio);
QIcon LoadIcon(Asset asset);

}  // namespace detail
}  // namespace zarnik::ui
