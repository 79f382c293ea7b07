// What screen readers are told beyond Qt's own account of its widgets: a
// main window is a frame (Qt calls a plain top-level widget a filler), the
// locked field is read-only and not editable, a label says what kind it is,
// and a label or picture with a click offers it as its action.

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QMetaObject>

#include "backend.h"
#include "qt/native.h"
#include "ui/toolkit/window.h"

namespace zarnik::ui::detail {
namespace {

class WindowAccessible final : public QAccessibleWidget {
 public:
  explicit WindowAccessible(WindowWidget* window)
      : QAccessibleWidget(window, window->border == BorderStyle::Dialog ? QAccessible::Dialog : QAccessible::Window) {}
};

class LabelAccessible final : public QAccessibleWidget {
 public:
  explicit LabelAccessible(ClickableLabel* label) : QAccessibleWidget(label, label->accessible_role) {}

  QString text(QAccessible::Text kind) const override {
    // Without a name of its own, a label is called by its text.
    if (kind == QAccessible::Name && Label().accessibleName().isEmpty()) return Label().text();
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override {
    return Events::Clickable(Label().control) ? QStringList{pressAction()} : QStringList{};
  }

  void doAction(const QString& action) override {
    if (action != pressAction() || !Events::Clickable(Label().control)) return;
    // After the reader's call has been answered: the click may open a box.
    QMetaObject::invokeMethod(
        &Label(), [label = &Label()] { Events::Clicked(label->control); }, Qt::QueuedConnection);
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  ClickableLabel& Label() const { return static_cast<ClickableLabel&>(*widget()); }
};

// Qt's own account of a line edit calls it editable even when it is
// read-only, so the locked field has one of its own: read-only text whose
// caret and selection a reader can move.
class LockedFieldAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit LockedFieldAccessible(LockedField* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.focusable = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return Field().text();
    return QAccessibleWidget::text(kind);
  }

  // QAccessibleTextInterface
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Field().hasSelectedText()) return;
    *start = Field().selectionStart();
    *end = *start + static_cast<int>(Field().selectedText().size());
  }
  int selectionCount() const override { return Field().hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { Field().deselect(); }
  void setSelection(int, int start, int end) override { Field().setSelection(start, end - start); }
  int cursorPosition() const override { return Field().cursorPosition(); }
  void setCursorPosition(int position) override { Field().setCursorPosition(position); }
  QString text(int start, int end) const override { return Field().text().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Field().text().size()); }
  QRect characterRect(int offset) const override {
    const QFontMetrics metrics(Field().font());
    const QString text = Field().text();
    const QRect inside = Field().contentsRect();
    const int left = inside.left() + metrics.horizontalAdvance(text.left(offset));
    const int width = offset < text.size() ? metrics.horizontalAdvance(text.at(offset)) : 0;
    return QRect(Field().mapToGlobal(QPoint(left, inside.top())), QSize(width, inside.height()));
  }
  int offsetAtPoint(const QPoint& point) const override {
    for (int offset = 0; offset < characterCount(); ++offset) {
      if (characterRect(offset).contains(point)) return offset;
    }
    return -1;
  }
  void scrollToSubstring(int start, int end) override {
    Field().setCursorPosition(end);
    Field().setCursorPosition(start);
  }
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  LockedField& Field() const { return static_cast<LockedField&>(*widget()); }
};

QAccessibleInterface* ProgramAccessible(const QString&, QObject* object) {
  if (auto* window = dynamic_cast<WindowWidget*>(object)) return new WindowAccessible(window);
  if (auto* label = dynamic_cast<ClickableLabel*>(object)) return new LabelAccessible(label);
  if (auto* field = dynamic_cast<LockedField*>(object)) return new LockedFieldAccessible(field);
  return nullptr;
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(ProgramAccessible); }

}  // namespace zarnik::ui::detail
