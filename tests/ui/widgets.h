#pragma once

// Finding the program's widgets by their designer names, and answering the
// modal dialogs they open.

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>
#include <ostream>
#include <vector>

#include "ui/toolkit/work_aside.h"

// Lets test failures show Qt's strings as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace zarnik::test {

// The top-level window of that name, or nullptr.
inline QWidget* TopLevel(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == name) return widget;
  }
  return nullptr;
}

inline int CountTopLevels(const QString& name) {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) count += widget->objectName() == name ? 1 : 0;
  return count;
}

template <typename Widget>
Widget* Control(const QString& window, const QString& name) {
  QWidget* top = TopLevel(window);
  return top == nullptr ? nullptr : top->findChild<Widget*>(name);
}

// Lets the event loop run until the work that a handler started aside has
// shown what came of it, for ten seconds at most.
inline void LetWorkAsideEnd() {
  const QDeadlineTimer deadline(10000);
  while (ui::Busy() && !deadline.hasExpired()) QTest::qWait(5);
}

// Calls `answer` with the next modal dialog as soon as it is open; the
// caller then does what opens it.
inline QPointer<QTimer>& ModalWatch() {
  static QPointer<QTimer> watch;
  return watch;
}

inline void WhenModalOpens(std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer;
  ModalWatch() = timer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      answer(modal);
    }
  });
  timer->start();
}

// Gives up the watch of WhenModalOpens when no dialog has opened.
inline void StopWaitingForModal() { delete ModalWatch().data(); }

// Runs the event loop, doing `act` in it, until the program ends; returns
// the exit status, or -1 when it did not end within a few seconds.
inline int RunUntilProgramEnds(const std::function<void()>& act) {
  QTimer::singleShot(0, act);
  QTimer::singleShot(5000, [] { QCoreApplication::exit(-1); });
  return QApplication::exec();
}

// The names of the controls that Tab visits, starting from `first`.
inline std::vector<QString> TabOrderFrom(QWidget* first) {
  std::vector<QString> order;
  QWidget* widget = first;
  do {
    if (widget->focusPolicy() & Qt::TabFocus) order.push_back(widget->objectName());
    widget = widget->nextInFocusChain();
  } while (widget != first);
  return order;
}

// Handles events until `done` holds, for ten seconds at most; whether it
// came to hold.
inline bool WaitUntil(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(10000);
  // Wakes the loop now and then, so that `done` is asked again.
  QTimer tick;
  tick.start(20);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Lets deferred work (a window destroyed after its handler) happen.
inline void LetEventsRun() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

}  // namespace zarnik::test
