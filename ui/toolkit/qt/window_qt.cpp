#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <utility>

#include "ui/toolkit/backend.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/qt/native.h"
#include "ui/toolkit/window.h"

namespace zarnik::ui {
namespace detail {

void WindowWidget::closeEvent(QCloseEvent* event) {
  // The window decides, in its own handler; Qt never closes it by itself.
  event->ignore();
  Events::CloseRequested(owner_);
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool pressed = ((key == Qt::Key_Return || key == Qt::Key_Enter) && Events::EnterPressed(owner_)) ||
                       (key == Qt::Key_Escape && Events::EscapePressed(owner_));
  if (!pressed) QWidget::keyPressEvent(event);
}

void CentreOnScreen(NativeWindow& window) {
  QWidget& widget = *window.widget;
  const QRect screen = widget.screen()->availableGeometry();
  widget.move(screen.center() - QPoint(widget.width() / 2, widget.height() / 2));
}

void ShowInFront(NativeWindow& window) {
  window.widget->show();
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
  auto widget = std::make_unique<detail::WindowWidget>(*this);
  widget->setObjectName(detail::ToQString(spec.name));
  widget->setWindowTitle(detail::ToQString(spec.caption));
  widget->setWindowFlags(FlagsFor(spec.border));
  widget->setWindowIcon(QIcon(detail::LoadPixmap(spec.icon)));
  widget->setFixedSize(detail::ToPixels(spec.width), detail::ToPixels(spec.height));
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
