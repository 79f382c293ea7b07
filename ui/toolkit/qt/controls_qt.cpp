#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <functional>
#include <type_traits>
#include <utility>

#include "backend.h"
#include "contrast.h"
#include "qt/native.h"
#include "ui/toolkit/controls.h"
#include "ui/toolkit/window.h"

namespace zarnik::ui {
namespace {

using detail::NativeControl;
using detail::ToPixels;
using detail::ToQString;

using detail::ClickableLabel;

QAccessible::Role AccessibleRole(LabelRole role) {
  switch (role) {
    case LabelRole::Link: return QAccessible::Link;
    case LabelRole::Status: return QAccessible::StatusBar;
    case LabelRole::Text: break;
  }
  return QAccessible::StaticText;
}

// A widget that draws a focus frame inside itself while it has the focus.
// Fusion draws a button's focus as it draws the default button, so the
// focus on the default button would not show, and draws none on a picture.
template <typename Base>
class FocusFramed final : public Base {
 public:
  using Base::Base;

 protected:
  // The base paints first, so the focus frame lies on top of the finished button or picture.
  void paintEvent(QPaintEvent* event) override {
    Base::paintEvent(event);
    if (!this->hasFocus()) return;
    // Inside a button's rounded edge; inside a picture's frame.
    constexpr int kInset = std::is_base_of_v<QPushButton, Base> ? 3 : 0;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // A button whose contents measure 80 by 24 gets a frame of 74 by 18.
    option.rect = this->contentsRect().adjusted(kInset, kInset, -kInset, -kInset);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
  }
};

template <typename Widget, typename... Args>
std::unique_ptr<NativeControl> Make(Window& owner, const ControlSpec& spec, Args&&... args) {
  auto widget = std::make_unique<Widget>(owner.native().widget.get(), std::forward<Args>(args)...);
  widget->setObjectName(ToQString(spec.name));
  owner.native().widget->PlaceControl(*widget, ToPixels(spec.at));
  if (!spec.accessible_name.empty()) widget->setAccessibleName(ToQString(spec.accessible_name));
  return std::make_unique<NativeControl>(NativeControl{std::move(widget)});
}

// The cast is unchecked: Widget must be the class Make created or one of its bases, and the
// Control base must already be constructed.
template <typename Widget>
Widget& As(const Control& control) {
  return static_cast<Widget&>(*control.native().widget);
}

}  // namespace

namespace detail {

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing the button outside the label cancels the click. The label is still used after the
  // handler returns, so a handler must not destroy it directly; Window::Unload defers that.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Events::Clicked(control);
  QLabel::mouseReleaseEvent(event);
}

void MarkDefault(NativeControl& button) { static_cast<QPushButton&>(*button.widget).setDefault(true); }

void ShowFieldText(NativeControl& field, std::string_view text) {
  auto& line = static_cast<QLineEdit&>(*field.widget);
  line.setText(ToQString(text));
  // setText leaves the cursor at the end, which would scroll a long text to its tail.
  line.setCursorPosition(0);
}

void SetToolTip(NativeControl& control, std::string_view text) { control.widget->setToolTip(ToQString(text)); }

}  // namespace detail

Control::Control(std::unique_ptr<detail::NativeControl> native) : native_(std::move(native)) {}
Control::~Control() = default;

void Control::SetEnabled(bool enabled) { native_->widget->setEnabled(enabled); }
// Qt also reports a control as disabled while its parent window is.
bool Control::Enabled() const { return native_->widget->isEnabled(); }

PushButton::PushButton(Window& owner, const ControlSpec& spec, std::string_view caption)
    : Control(Make<FocusFramed<QPushButton>>(owner, spec)), owner_(owner) {
  As<QPushButton>(*this).setText(ToQString(caption));
  // In a dialog, an auto-default button becomes the default when focused, taking Enter from the
  // button marked by MarkDefault.
  As<QPushButton>(*this).setAutoDefault(false);
  // Capturing this is sound because the control owns the sender, and the connection ends with it.
  QObject::connect(&As<QPushButton>(*this), &QPushButton::clicked, [this] { detail::Events::Clicked(*this); });
}

LockedTextBox::LockedTextBox(Window& owner, const ControlSpec& spec) : Control(Make<detail::LockedField>(owner, spec)) {
  // Read-only rather than disabled, so the text can still be selected and copied.
  As<QLineEdit>(*this).setReadOnly(true);
  // Nothing can be dropped into a locked field: a drop on it is the window's.
  As<QLineEdit>(*this).setAcceptDrops(false);
}

std::string LockedTextBox::Text() const { return As<QLineEdit>(*this).text().toStdString(); }

Label::Label(Window& owner, const ControlSpec& spec, const LabelStyle& style)
    : Control(Make<ClickableLabel>(owner, spec, *this, AccessibleRole(style.role))) {
  QLabel& label = As<QLabel>(*this);
  label.setTextFormat(Qt::PlainText);
  label.setWordWrap(true);
  label.setAlignment(style.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
  label.setFocusPolicy(Qt::NoFocus);
  if (style.border) label.setFrameStyle(QFrame::Box | QFrame::Plain);

  label.setAutoFillBackground(true);
  QPalette palette = label.palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  const SystemColours system{detail::FromQColor(palette.color(QPalette::Button)),
                             detail::FromQColor(palette.color(QPalette::ButtonText)),
                             detail::FromQColor(palette.color(QPalette::Link))};
  palette.setColor(QPalette::WindowText, detail::ToQColor(LabelTextColour(style, system)));
  label.setPalette(palette);

  if (style.font) {
    QFont font(ToQString(style.font->face));
    font.setBold(style.font->bold);
    // Its size is the design's at the design's font, and grows as that does.
    owner.native().widget->FollowScale(label,
                                       [font, points = style.font->points](QWidget& shown, double scale) mutable {
                                         font.setPointSizeF(points * scale);
                                         shown.setFont(font);
                                       });
  }
  if (style.mouse_pointer) label.setCursor(detail::LoadCursor(*style.mouse_pointer, label.devicePixelRatioF()));
  SetCaption(style.caption);
}

std::string Label::Caption() const { return As<QLabel>(*this).text().toStdString(); }

void Label::SetCaption(std::string_view caption) {
  QLabel& label = As<QLabel>(*this);
  label.setText(ToQString(caption));
  // A reader says a label's own text as its name unless it has another;
  // then the text is what it describes.
  if (!label.accessibleName().isEmpty()) label.setAccessibleDescription(label.text());
  // A status bar's new name is what a reader announces.
  if (As<ClickableLabel>(*this).accessible_role == QAccessible::StatusBar) {
    // Sent after setText, so a reader that asks for the name in response gets the new text.
    QAccessibleEvent changed(&label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

namespace {

// A picture at `scale` times its design's size, in the pixels of a display
// of `ratio` device pixels to the pixel: the one drawn for that many pixels
// where there is one, else the nearest drawn, resized pixel by pixel as the
// banner's drawing is.
QPixmap PictureAt(Asset picture, double scale, qreal ratio) {
  QPixmap drawn = detail::LoadPixmap(picture, ratio * scale);
  const QSizeF design = drawn.deviceIndependentSize();
  const QSize pixels(qRound(design.width() * scale * ratio), qRound(design.height() * scale * ratio));
  if (drawn.size() != pixels) drawn = drawn.scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  drawn.setDevicePixelRatio(ratio);
  return drawn;
}

}  // namespace

Image::Image(Window& owner, const ControlSpec& spec, Asset picture)
    : Control(Make<ClickableLabel>(owner, spec, *this, QAccessible::Graphic)) {
  QLabel& label = As<QLabel>(*this);
  label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label.setCursor(Qt::ArrowCursor);
  // The picture fills its place, which grows with the font as the rest of
  // the design does.
  owner.native().widget->FollowScale(label, [picture](QWidget& shown, double scale) {
    static_cast<QLabel&>(shown).setPixmap(PictureAt(picture, scale, shown.devicePixelRatioF()));
  });
}

PictureBox::PictureBox(Window& owner, const ControlSpec& spec, Asset picture)
    : Control(Make<FocusFramed<QLabel>>(owner, spec)) {
  QLabel& label = As<QLabel>(*this);
  label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label.setLineWidth(2);
  label.setFocusPolicy(Qt::TabFocus);
  // The icon's picture drawn for the display's scale (48 pixels at 1.5) and
  // the font's, in a frame that keeps its width.
  owner.native().widget->FollowScale(label, [picture](QWidget& shown, double scale) {
    auto& box = static_cast<QLabel&>(shown);
    const int side = qRound(32 * scale);
    const QPixmap pixmap = detail::LoadIcon(picture).pixmap(QSize(side, side), box.devicePixelRatioF());
    box.setPixmap(pixmap);
    const int frame = 2 * box.frameWidth();
    const QSize drawn = pixmap.deviceIndependentSize().toSize();
    box.resize(drawn.width() + frame, drawn.height() + frame);
  });
}

}  // namespace zarnik::ui
