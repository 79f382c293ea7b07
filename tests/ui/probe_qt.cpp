// The shared window tests' probe over Qt's widgets, on the offscreen
// platform.

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>

#include "support/lock_holder.h"
#include "ui/shared/probe.h"
#include "widgets.h"

namespace zarnik::test::probe {
namespace {

// Carries out the shared tests' questions and actions on Qt widgets. A Control holds a bare
// QWidget pointer, which WidgetOf takes back out, and answers go back as plain numbers, strings
// and rectangles, so the shared tests handle no Qt types. Clicks and keys are sent through QTest,
// while waiting is left to the helpers in test::. A modal window is answered by a callback handed
// to WhenModalOpens before the act that opens it, and the Box given to that callback is what
// Dismiss, FileTypesOf, OfferedFileOf and Choose work on. Calls that go straight through the
// pointer need a control that is still alive.
QWidget* WidgetOf(Control control) { return static_cast<QWidget*>(control.native()); }

Rect RectOf(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

Qt::Key QtKey(Key key) {
  switch (key) {
    case Key::Return: return Qt::Key_Return;
    // Qt keeps the two Enter keys apart: Key_Return is the main one and Key_Enter the keypad's.
    case Key::KeypadEnter: return Qt::Key_Enter;
    case Key::Escape: return Qt::Key_Escape;
    case Key::Space: return Qt::Key_Space;
    case Key::Tab: return Qt::Key_Tab;
    case Key::F1: return Qt::Key_F1;
  }
  return Qt::Key_unknown;
}

}  // namespace

Control Window(std::string_view name) { return Control(TopLevel(QString::fromUtf8(name.data(), name.size()))); }

Control Find(std::string_view window, std::string_view control) {
  return Control(test::Control<QWidget>(QString::fromUtf8(window.data(), window.size()),
                                        QString::fromUtf8(control.data(), control.size())));
}

int CountWindows(std::string_view name) { return CountTopLevels(QString::fromUtf8(name.data(), name.size())); }

// Only compares the pointer with those of the living widgets and does not follow it, so it may be
// asked about a control that has been destroyed.
bool Exists(Control control) { return QApplication::allWidgets().contains(WidgetOf(control)); }

std::string NameOf(Control control) { return WidgetOf(control)->objectName().toStdString(); }

std::string TextOf(Control control) {
  QWidget* widget = WidgetOf(control);
  // A window comes first because its text is its title. A widget that is none of these kinds gives
  // an empty string, not a failure.
  if (widget->isWindow()) return widget->windowTitle().toStdString();
  if (auto* field = qobject_cast<QLineEdit*>(widget)) return field->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text().toStdString();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
  return "";
}

std::string ToolTipOf(Control control) { return WidgetOf(control)->toolTip().toStdString(); }
bool IsEnabled(Control control) { return WidgetOf(control)->isEnabled(); }
// A null control counts as not visible, so a test may pass the result of a lookup that found
// nothing.
bool IsVisible(Control control) { return control && WidgetOf(control)->isVisible(); }

bool IsReadOnly(Control control) {
  auto* field = qobject_cast<QLineEdit*>(WidgetOf(control));
  return field != nullptr && field->isReadOnly();
}

bool IsDefaultButton(Control control) {
  auto* button = qobject_cast<QPushButton*>(WidgetOf(control));
  return button != nullptr && button->isDefault();
}

// Asks the focus policy, not the present state: a disabled button that could take the focus when
// enabled still counts.
bool TakesFocus(Control control) { return WidgetOf(control)->focusPolicy() != Qt::NoFocus; }

// Relative to the parent widget for a control, but to the screen for a window.
Rect PlaceOf(Control control) { return RectOf(WidgetOf(control)->geometry()); }

Size ClientSizeOf(Control control) {
  // Leaves out the widget's frame and margins, so a label with a frame of two pixels each side is
  // four pixels smaller here than in PlaceOf.
  const QRect room = WidgetOf(control)->contentsRect();
  return {room.width(), room.height()};
}

Rect FrameOf(Control window) { return RectOf(WidgetOf(window)->frameGeometry()); }
Rect WorkAreaOf(Control window) { return RectOf(WidgetOf(window)->screen()->availableGeometry()); }

Frame FrameButtonsOf(Control window) {
  const QWidget* widget = WidgetOf(window);
  const Qt::WindowFlags flags = widget->windowFlags();
  // A window counts as resizable unless its smallest and largest sizes are the same.
  return {flags.testFlag(Qt::WindowCloseButtonHint), flags.testFlag(Qt::WindowMinimizeButtonHint),
          flags.testFlag(Qt::WindowMaximizeButtonHint), widget->minimumSize() != widget->maximumSize()};
}

int TextWidthIn(Control control, const std::string& text) {
  return QFontMetrics(WidgetOf(control)->font()).horizontalAdvance(QString::fromStdString(text));
}

// Measures twice, because QFontMetrics gives the height of the wrapped text but not its number of
// lines, which the QTextLayout is there to count.
Wrapped WrapIn(Control control, const std::string& text) {
  const QWidget* widget = WidgetOf(control);
  const QString qtext = QString::fromStdString(text);
  const QRect room = widget->contentsRect();
  QTextLayout layout(qtext, widget->font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  int lines = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width decides where this line breaks, and so where the next createLine starts. When the
    // text is used up, createLine gives an invalid line and the loop ends.
    line.setLineWidth(room.width());
    ++lines;
  }
  layout.endLayout();
  const QRect needed = QFontMetrics(widget->font()).boundingRect(room, Qt::TextWordWrap | Qt::AlignCenter, qtext);
  return {needed.height(), lines};
}

std::vector<std::uint32_t> PixelsOf(Control control) {
  // Draws the widget into a picture of its own and converts it to one fixed format, so that two
  // shots can be compared number by number, row after row.
  const QImage shot = WidgetOf(control)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) pixels.push_back(shot.pixel(x, y));
  }
  return pixels;
}

// Asks the window and not the application, so the answer holds even while the window is not the
// active one.
Control FocusIn(Control window) { return Control(WidgetOf(window)->focusWidget()); }

void Focus(Control control) {
  QWidget* widget = WidgetOf(control);
  // Qt gives a widget the keyboard focus only in the active window, so the window is made active
  // first.
  QApplication::setActiveWindow(widget->window());
  widget->setFocus();
}

std::vector<std::string> TabOrderFrom(Control first) {
  std::vector<std::string> order;
  for (const QString& name : test::TabOrderFrom(WidgetOf(first))) order.push_back(name.toStdString());
  return order;
}

void Click(Control control) {
  // Waits after the click for work done aside, so the caller sees the finished result.
  // ClickAndGoOn alone returns while that work may still be running.
  ClickAndGoOn(control);
  test::LetWorkAsideEnd();
}

void ClickAndGoOn(Control control) { QTest::mouseClick(WidgetOf(control), Qt::LeftButton); }

void PressKey(Control control, Key key) {
  QWidget* widget = WidgetOf(control);
  // Makes the window active but does not move the focus, and the key goes to the widget given. A
  // test that depends on the focus calls Focus first.
  QApplication::setActiveWindow(widget->window());
  QTest::keyClick(widget, QtKey(key));
}

void AskToClose(Control window) { WidgetOf(window)->close(); }

void LetEventsRun() { test::LetEventsRun(); }
void LetWorkAsideEnd() { test::LetWorkAsideEnd(); }
bool WaitUntil(const std::function<bool()>& done) { return test::WaitUntil(done); }

bool TimersRun() {
  bool ran = false;
  // The flag can be set only if the event loop gets to the timer, so a true answer shows that the
  // window still handles events.
  QTimer::singleShot(10, [&ran] { ran = true; });
  return test::WaitUntil([&ran] { return ran; });
}

bool ShowsTheWaitCursor() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

int RunUntilProgramEnds(const std::function<void()>& act) { return test::RunUntilProgramEnds(act); }

void WhenModalOpens(std::function<void(const Box& box)> answer) {
  test::WhenModalOpens([answer = std::move(answer)](QWidget* modal) {
    auto* message = qobject_cast<QMessageBox*>(modal);
    // The parent may be a control inside a window, so the owner reported is the window around it,
    // or null without a parent. Text and error icon are filled in for message boxes only.
    QWidget* owner = modal->parentWidget() != nullptr ? modal->parentWidget()->window() : nullptr;
    answer({Control(modal), modal->windowTitle().toStdString(), message != nullptr ? message->text().toStdString() : "",
            Control(owner), message != nullptr && message->icon() == QMessageBox::Critical});
  });
}

void StopWaitingForModal() { test::StopWaitingForModal(); }

void Dismiss(const Box& box) {
  auto* dialog = qobject_cast<QDialog*>(WidgetOf(box.window));
  if (qobject_cast<QMessageBox*>(dialog) != nullptr) {
    // A message box ends with OK as its result. Another dialog, such as the one for files, is
    // cancelled, so that no file is chosen.
    dialog->done(QMessageBox::Ok);
  } else {
    dialog->reject();
  }
}

FileTypes FileTypesOf(const Box& dialog) {
  // The name of a widget inside Qt's own file dialog, as is fileNameEdit in Choose; a native
  // dialog of the platform would have no such children.
  auto* types = WidgetOf(dialog.window)->findChild<QComboBox*>("fileTypeCombo");
  FileTypes found{{}, types->currentIndex()};
  for (int i = 0; i < types->count(); ++i) found.offered.push_back(types->itemText(i).toStdString());
  return found;
}

std::string OfferedFileOf(const Box& dialog) {
  // The cast is unchecked, so the box must be a file dialog.
  const QStringList selected = static_cast<QFileDialog*>(WidgetOf(dialog.window))->selectedFiles();
  return selected.isEmpty() ? "" : selected.constFirst().toStdString();
}

void Choose(const Box& dialog, const std::filesystem::path& file) {
  auto* name = WidgetOf(dialog.window)->findChild<QLineEdit*>("fileNameEdit");
  name->setText(QString::fromStdString(file.string()));
  // Return in the name field accepts the dialog, as it does for a user who has typed the path.
  QTest::keyClick(name, Qt::Key_Return);
}

// A lock on POSIX, which the upgrade waits for.
struct HeldFile::Holder {
  explicit Holder(const std::filesystem::path& file) : lock(file) {}
  LockHolder lock;
};

HeldFile::HeldFile(const std::filesystem::path& file) : holder_(std::make_unique<Holder>(file)) {}
// Defined here, where Holder is a complete type, since the unique_ptr must be able to delete it.
HeldFile::~HeldFile() = default;

void SetEnvironment(const std::string& name, const std::string& value) {
  // An empty value removes the variable instead of setting it to nothing, which is how a test
  // undoes its own setting.
  if (value.empty()) {
    unsetenv(name.c_str());
  } else {
    setenv(name.c_str(), value.c_str(), 1);
  }
}

}  // namespace zarnik::test::probe
