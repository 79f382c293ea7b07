#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "ui/toolkit/controls.h"
#include "ui/toolkit/program.h"
#include "ui/toolkit/qt/native.h"
#include "ui/toolkit/window.h"

namespace zarnik::ui {
namespace detail {

void WindowWidget::closeEvent(QCloseEvent* event) {
  // The window decides, in its own handler; Qt never closes it by itself.
  event->ignore();
  RunHandler([this] { NativeWindow::RequestClose(owner_); });
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
  if (!NativeWindow::PressDefaultOrCancel(owner_, event->key())) QWidget::keyPressEvent(event);
}

void NativeWindow::RequestClose(Window& window) { window.Form_QueryUnload(); }

bool NativeWindow::PressDefaultOrCancel(Window& window, int key) {
  PushButton* button = nullptr;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) button = window.default_button_;
  if (key == Qt::Key_Escape) button = window.cancel_button_;
  if (button == nullptr || !button->Enabled()) return false;
  static_cast<QPushButton*>(button->native().widget.get())->click();
  return true;
}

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

void Window::Show() {
  QWidget& widget = *native_->widget;
  if (!loaded_) {
    loaded_ = true;
    Form_Load();
    const QRect screen = widget.screen()->availableGeometry();
    widget.move(screen.center() - QPoint(widget.width() / 2, widget.height() / 2));
    FocusFirstControl();
  }
  widget.show();
  widget.raise();
  widget.activateWindow();
}

void Window::Unload() {
  native_->widget->hide();
  if (!destroy_) return;
  // Destroyed later, not now: the handler that unloads the window may
  // belong to it.
  QPointer<QWidget> still_there(native_->widget.get());
  QMetaObject::invokeMethod(
      qApp,
      [still_there, destroy = destroy_] {
        if (still_there) destroy();
      },
      Qt::QueuedConnection);
}

void Window::WhenUnloaded(std::function<void()> destroy) { destroy_ = std::move(destroy); }

void Window::SetBackColor(Colour colour) {
  QPalette palette = native_->widget->palette();
  palette.setColor(QPalette::Window, detail::ToQColor(colour));
  native_->widget->setPalette(palette);
}

void Window::SetTabOrder(std::initializer_list<Control*> order) {
  tab_order_.assign(order.begin(), order.end());
  for (std::size_t i = 1; i < tab_order_.size(); ++i) {
    QWidget::setTabOrder(tab_order_[i - 1]->native().widget.get(), tab_order_[i]->native().widget.get());
  }
}

void Window::FocusFirstControl() {
  for (Control* control : tab_order_) {
    QWidget* widget = control->native().widget.get();
    if (widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
      widget->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

NativeHandle Window::Handle() const { return static_cast<NativeHandle>(native_->widget->winId()); }

}  // namespace zarnik::ui
