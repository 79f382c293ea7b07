#include <QCloseEvent>
#include <QDropEvent>
#include <QFontInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QSysInfo>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>

#include "backend.h"
#include "qt/native.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/window.h"

namespace zarnik::ui {
namespace detail {
namespace {

// A file URL names a file here when it has no host or this machine's.
bool IsLocal(const QUrl& url) {
  if (!url.isLocalFile()) return false;
  const QString host = url.host();
  return host.isEmpty() || host == QLatin1String("localhost") || host == QSysInfo::machineHostName();
}

// The dragged items as the layer judges them. A local file's path is given
// as the bytes its URL encodes, so that a name that is not UTF-8 reaches the
// layer as it is rather than changed by decoding.
std::vector<DraggedItem> Items(const QMimeData* data) {
  if (data == nullptr) return {};
  if (!data->hasUrls()) return {std::nullopt};
  std::vector<DraggedItem> items;
  for (const QUrl& url : data->urls()) {
    if (IsLocal(url)) {
      items.emplace_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    } else {
      items.emplace_back(std::nullopt);
    }
  }
  return items;
}

// Choosing a file leaves it where it is: the drop copies or links, never
// moves, lest the source delete the file once it is dropped.
std::optional<Qt::DropAction> DropActionFor(const QDropEvent& event) {
  if (event.possibleActions() & Qt::CopyAction) return Qt::CopyAction;
  if (event.possibleActions() & Qt::LinkAction) return Qt::LinkAction;
  return std::nullopt;
}

// Accepts the event when the window takes its items; an event left ignored
// makes the pointer show that the drop is refused.
bool Accept(QDropEvent& event, bool taken) {
  const auto action = DropActionFor(event);
  if (!taken || !action) {
    event.ignore();
    return false;
  }
  event.setDropAction(*action);
  event.accept();
  return true;
}

}  // namespace

void WindowWidget::closeEvent(QCloseEvent* event) {
  // The window decides, in its own handler; Qt never closes it by itself.
  event->ignore();
  Events::CloseRequested(owner_);
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool pressed = ((key == Qt::Key_Return || key == Qt::Key_Enter) && Events::EnterPressed(owner_)) ||
                       (key == Qt::Key_Escape && Events::EscapePressed(owner_)) ||
                       (key == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && Events::HelpPressed(owner_));
  if (!pressed) QWidget::keyPressEvent(event);
}

void WindowWidget::dragEnterEvent(QDragEnterEvent* event) {
  Accept(*event, Events::DragEntered(owner_, Items(event->mimeData())));
}

void WindowWidget::dragMoveEvent(QDragMoveEvent* event) {
  Accept(*event, Events::DragEntered(owner_, Items(event->mimeData())));
}

void WindowWidget::dropEvent(QDropEvent* event) {
  const std::vector<DraggedItem> items = Items(event->mimeData());
  if (Accept(*event, Events::DragEntered(owner_, items))) Events::Dropped(owner_, items);
}

void WindowWidget::Centre(int place) {
  place_ = place;
  PlaceFrame();
  placements_left_ = 3;
}

// Some platforms know the frame once the window is shown, after this event
// has been handled; under X11 the window manager reports it later, by
// moving the window into it.
void WindowWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QMetaObject::invokeMethod(this, &WindowWidget::KeepCentred, Qt::QueuedConnection);
}

void WindowWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  KeepCentred();
}

void WindowWidget::KeepCentred() {
  // A move before the window manager has framed the window is Qt's own, of
  // a window with no frame yet.
  if (placements_left_ == 0 || !isVisible() || windowHandle()->frameMargins().isNull()) return;
  // The user can move the window only once it is framed, so the settling
  // time counts from then, not from the show: on a busy machine the window
  // manager may frame it a second or more after the show. Later moves are
  // the user's.
  if (!framed_.isValid()) framed_.start();
  constexpr qint64 kSettlingMs = 1000;
  if (framed_.elapsed() > kSettlingMs) {
    placements_left_ = 0;
    return;
  }
  if (windowHandle()->framePosition() == CentredCorner()) return;
  --placements_left_;
  PlaceFrame();
}

QPoint WindowWidget::CentredCorner() const {
  const QRect screen = this->screen()->availableGeometry();
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  const QSize outer = size().grownBy(frame);
  const QPoint centred(screen.x() + (screen.width() - outer.width()) / 2,
                       screen.y() + (screen.height() - outer.height()) / 2);
  // A step is the caption's height, once the window manager has told it.
  const int step = frame.top() > 0 ? frame.top() : kCaptionStep;
  const int room =
      std::min(screen.right() - centred.x() - outer.width(), screen.bottom() - centred.y() - outer.height());
  const int steps = room > step ? place_ % (room / step + 1) : 0;
  return centred + QPoint(steps * step, steps * step);
}

void WindowWidget::PlaceFrame() {
  // Before its first show the window has no native window and no frame
  // yet; move() then places the corner of the frame to come.
  if (windowHandle() != nullptr) {
    windowHandle()->setFramePosition(CentredCorner());
  } else {
    move(CentredCorner());
  }
}

namespace {

// How much larger than the design's font the window's font stands: the
// ratio of their sizes, by which every size the design gives at its font
// grows, the sizes of its other fonts too.
double FontScale(const QFont& font) {
  // A font given in pixels has no size in points of its own.
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
  return std::max(1.0, points / DesignFont().pointSizeF());
}

QRect Scaled(const QRect& at, double scale) {
  return {qRound(at.x() * scale), qRound(at.y() * scale), qRound(at.width() * scale), qRound(at.height() * scale)};
}

}  // namespace

void WindowWidget::SetDesignSize(QSize size) {
  design_size_ = size;
  FitFont();
}

WindowWidget::Placed& WindowWidget::PlacedOf(QWidget& control) {
  for (Placed& placed : placed_) {
    if (placed.control == &control) return placed;
  }
  return placed_.emplace_back(Placed{&control, {}, {}});
}

void WindowWidget::PlaceControl(QWidget& control, QRect at) {
  PlacedOf(control).at = at;
  control.setGeometry(Scaled(at, scale_));
}

void WindowWidget::FollowScale(QWidget& control, Fit fit) {
  Placed& placed = PlacedOf(control);
  placed.fit = std::move(fit);
  placed.fit(control, scale_);
}

// A platform theme's font may come after the windows are made.
void WindowWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitFont();
}

// The whole design grows with the font, pictures and own fonts included, so
// that what lines up in it still does.
void WindowWidget::FitFont() {
  scale_ = FontScale(font());
  const QPoint centre = frameGeometry().center();
  setFixedSize(qRound(design_size_.width() * scale_), qRound(design_size_.height() * scale_));
  std::erase_if(placed_, [](const Placed& placed) { return placed.control.isNull(); });
  for (const Placed& placed : placed_) {
    placed.control->setGeometry(Scaled(placed.at, scale_));
    if (placed.fit) placed.fit(*placed.control, scale_);
  }
  // A window already shown stays where it stood, centred as it was.
  if (isVisible()) move(pos() + centre - frameGeometry().center());
}

void CentreOnScreen(NativeWindow& window, int place) { window.widget->Centre(place); }

void AcceptDrops(NativeWindow& window) { window.widget->setAcceptDrops(true); }

void ShowInFront(NativeWindow& window) {
  // The window manager reads the frame's hints when the window is mapped.
  if (!window.widget->isVisible()) AskForFrame(*window.widget);
  window.widget->show();
  // The focus is drawn from the start, not only once Tab has been used;
  // Qt forgets this on every show.
  window.widget->setAttribute(Qt::WA_KeyboardFocusChange);
  window.widget->raise();
  window.widget->activateWindow();
}

void Hide(NativeWindow& window) { window.widget->hide(); }

void ApplyTabOrder(NativeWindow&, const std::vector<Control*>& order) {
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(order[i - 1]->native().widget.get(), order[i]->native().widget.get());
  }
}

bool CanTakeFocus(const NativeControl& control) {
  return control.widget->isEnabled() && (control.widget->focusPolicy() & Qt::TabFocus);
}

void Focus(NativeControl& control) { control.widget->setFocus(Qt::TabFocusReason); }

bool HasFocus(const NativeControl& control) { return control.widget->hasFocus(); }

}  // namespace detail

namespace {

Qt::WindowFlags FlagsFor(BorderStyle border) {
  const Qt::WindowFlags close_box_only = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  switch (border) {
    case BorderStyle::ToolWindow:
#ifdef Q_OS_MACOS
      // macOS hides tool windows while the program is in the background.
      return Qt::Window | close_box_only;
#else
      return Qt::Tool | close_box_only;
#endif
    case BorderStyle::Dialog: return Qt::Dialog | close_box_only;
  }
  return Qt::Window | close_box_only;
}

}  // namespace

Window::Window(const WindowSpec& spec) : native_(std::make_unique<detail::NativeWindow>()) {
  auto widget = std::make_unique<detail::WindowWidget>(*this, spec.border);
  widget->setObjectName(detail::ToQString(spec.name));
  widget->setWindowTitle(detail::ToQString(spec.caption));
  widget->setWindowFlags(FlagsFor(spec.border));
  widget->setWindowIcon(detail::LoadIcon(spec.icon));
  widget->SetDesignSize({detail::ToPixels(spec.width), detail::ToPixels(spec.height)});
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  widget->setPalette(palette);
  native_->widget = std::move(widget);
}

Window::~Window() = default;

void Window::SetBackColor(Colour colour) {
  QPalette palette = native_->widget->palette();
  palette.setColor(QPalette::Window, detail::ToQColor(colour));
  native_->widget->setPalette(palette);
}

NativeHandle Window::Handle() const { return static_cast<NativeHandle>(native_->widget->winId()); }

}  // namespace zarnik::ui
