#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <functional>
#include <utility>

#include "ui/toolkit/backend.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/qt/native.h"
#include "ui/toolkit/window.h"

namespace zarnik::ui {
namespace {

using detail::NativeControl;
using detail::ToPixels;
using detail::ToQString;

// A label that reports a click: the left button pressed and released on it.
class ClickableLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  Control* control = nullptr;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && control != nullptr) {
      detail::Events::Clicked(*control);
    }
    QLabel::mouseReleaseEvent(event);
  }
};

// Draws the focus as a frame inside the widget while it has the focus.
void DrawFocusFrame(QWidget& widget, const QRect& inside) {
  if (!widget.hasFocus()) return;
  QStylePainter painter(&widget);
  QStyleOptionFocusRect option;
  option.initFrom(&widget);
  option.rect = inside;
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

// A push button whose focus shows even when it is also the default button,
// which Fusion draws the same way as the focus.
class PushButtonWidget final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    DrawFocusFrame(*this, rect().adjusted(3, 3, -3, -3));
  }
};

// A picture that can take the focus, and shows it.
class FocusablePicture final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    DrawFocusFrame(*this, contentsRect());
  }
};

template <typename Widget>
std::unique_ptr<NativeControl> Make(Window& owner, const ControlSpec& spec) {
  auto widget = std::make_unique<Widget>(owner.native().widget.get());
  widget->setObjectName(ToQString(spec.name));
  widget->setGeometry(ToPixels(spec.at));
  if (!spec.accessible_name.empty()) widget->setAccessibleName(ToQString(spec.accessible_name));
  return std::make_unique<NativeControl>(NativeControl{std::move(widget)});
}

template <typename Widget>
Widget& As(const Control& control) {
  return static_cast<Widget&>(*control.native().widget);
}

}  // namespace

namespace detail {

void MarkDefault(NativeControl& button) { static_cast<QPushButton&>(*button.widget).setDefault(true); }

void ShowFieldText(NativeControl& field, std::string_view text) {
  auto& line = static_cast<QLineEdit&>(*field.widget);
  line.setText(ToQString(text));
  line.setCursorPosition(0);
}

void SetToolTip(NativeControl& control, std::string_view text) { control.widget->setToolTip(ToQString(text)); }

}  // namespace detail

Control::Control(std::unique_ptr<detail::NativeControl> native) : native_(std::move(native)) {}
Control::~Control() = default;

void Control::SetEnabled(bool enabled) { native_->widget->setEnabled(enabled); }
bool Control::Enabled() const { return native_->widget->isEnabled(); }

PushButton::PushButton(Window& owner, const ControlSpec& spec, std::string_view caption)
    : Control(Make<PushButtonWidget>(owner, spec)), owner_(owner) {
  As<QPushButton>(*this).setText(ToQString(caption));
  As<QPushButton>(*this).setAutoDefault(false);
  QObject::connect(&As<QPushButton>(*this), &QPushButton::clicked, [this] { detail::Events::Clicked(*this); });
}

LockedTextBox::LockedTextBox(Window& owner, const ControlSpec& spec) : Control(Make<QLineEdit>(owner, spec)) {
  As<QLineEdit>(*this).setReadOnly(true);
  // Nothing can be dropped into a locked field: a drop on it is the window's.
  As<QLineEdit>(*this).setAcceptDrops(false);
}

std::string LockedTextBox::Text() const { return As<QLineEdit>(*this).text().toStdString(); }

Label::Label(Window& owner, const ControlSpec& spec, const LabelStyle& style)
    : Control(Make<ClickableLabel>(owner, spec)) {
  As<ClickableLabel>(*this).control = this;
  QLabel& label = As<QLabel>(*this);
  label.setTextFormat(Qt::PlainText);
  label.setWordWrap(true);
  label.setAlignment(style.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
  label.setFocusPolicy(Qt::NoFocus);
  if (style.border) label.setFrameStyle(QFrame::Box | QFrame::Plain);

  label.setAutoFillBackground(true);
  QPalette palette = label.palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  palette.setColor(QPalette::WindowText,
                   style.fore_color ? detail::ToQColor(*style.fore_color) : palette.color(QPalette::ButtonText));
  label.setPalette(palette);

  if (style.font) {
    QFont font(ToQString(style.font->face));
    font.setPointSizeF(style.font->points);
    font.setBold(style.font->bold);
    label.setFont(font);
  }
  if (style.mouse_pointer) label.setCursor(detail::LoadCursor(*style.mouse_pointer));
  SetCaption(style.caption);
}

std::string Label::Caption() const { return As<QLabel>(*this).text().toStdString(); }

void Label::SetCaption(std::string_view caption) {
  QLabel& label = As<QLabel>(*this);
  label.setText(ToQString(caption));
  // A reader says a label's own text as its name unless it has another;
  // then the text is what it describes.
  if (!label.accessibleName().isEmpty()) label.setAccessibleDescription(label.text());
}

Image::Image(Window& owner, const ControlSpec& spec, Asset picture) : Control(Make<ClickableLabel>(owner, spec)) {
  As<ClickableLabel>(*this).control = this;
  QLabel& label = As<QLabel>(*this);
  label.setPixmap(detail::LoadPixmap(picture));
  label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label.setCursor(Qt::ArrowCursor);
}

PictureBox::PictureBox(Window& owner, const ControlSpec& spec, Asset picture)
    : Control(Make<FocusablePicture>(owner, spec)) {
  QLabel& label = As<QLabel>(*this);
  label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label.setLineWidth(2);
  label.setFocusPolicy(Qt::TabFocus);
  const QPixmap pixmap = detail::LoadPixmap(picture);
  label.setPixmap(pixmap);
  const int frame = 2 * label.frameWidth();
  label.resize(pixmap.width() + frame, pixmap.height() + frame);
}

}  // namespace zarnik::ui
