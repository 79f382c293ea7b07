#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QStyleFactory>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend.h"
#include "qt/native.h"
#include "ui/toolkit/program.h"
#include "ui/toolkit/utf8_text.h"
#include "ui/toolkit/wait_cursor.h"

namespace zarnik::ui {
namespace {

// What Qt says while it starts: held back, and said once it has started.
// Qt ends the process with abort() when it cannot start (no platform
// plugin it can load, a display that went away); then the program says why
// in one line and ends with status 1 instead.
std::vector<std::pair<QtMsgType, QString>> g_start_messages;

void WhileStarting(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    g_start_messages.emplace_back(type, message);
    return;
  }
  // Qt's own account of the failure spans many lines; its first warning
  // names what was missing.
  const QString why = g_start_messages.empty() ? message : g_start_messages.front().second;
  std::fprintf(stderr, "%s: cannot start Qt: %s\n", program_invocation_short_name,
               PrintableText(why.section(QLatin1Char('\n'), 0, 0).toStdString()).c_str());
  std::_Exit(1);
}

// Installed for as long as the application is being made.
struct StartingQt {
  StartingQt() { qInstallMessageHandler(WhileStarting); }
  void Started() {
    qInstallMessageHandler(nullptr);
    for (const auto& [type, message] : g_start_messages) qt_message_output(type, QMessageLogContext(), message);
    g_start_messages.clear();
  }
};

}  // namespace

struct Toolkit::State {
  StartingQt starting;
  QApplication application;
  State(int& argc, char** argv) : application(argc, argv) { starting.Started(); }
};

Toolkit::Toolkit(int& argc, char** argv, const ProgramInfo& info) : state_(std::make_unique<State>(argc, argv)) {
  QApplication::setApplicationName(detail::ToQString(info.name));
  QApplication::setApplicationVersion(detail::ToQString(info.version));
  // The program ends when its main window says so, not when Qt counts
  // its windows.
  QApplication::setQuitOnLastWindowClosed(false);
  // Controls are placed to the pixel for the design's font, so the style
  // and that font are set rather than taken from the desktop: Fusion draws
  // compact controls everywhere. A platform theme may still give the
  // program a larger font; the windows then grow to fit it.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  detail::InstallAccessibility();
  QApplication::setFont(detail::DesignFont());
}

Toolkit::~Toolkit() = default;

WaitCursor::WaitCursor() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The event loop, which would send the change to X, waits for the
  // handler to return; so it is sent now.
  const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 != nullptr && x11->connection() != nullptr) xcb_flush(x11->connection());
}

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

namespace {

void ShowMessageBox(std::string_view title, std::string_view text, QMessageBox::Icon icon, const QString& name) {
  QMessageBox box(icon, detail::ToQString(title), detail::ToQString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(name);
  // A close box only, as the windows have.
  detail::AskForFrame(box);
  box.exec();
}

}  // namespace

void ShowErrorBox(std::string_view title, std::string_view text) {
  ShowMessageBox(title, text, QMessageBox::Critical, QStringLiteral("ErrorBox"));
}

void ShowNoticeBox(std::string_view title, std::string_view text) {
  ShowMessageBox(title, text, QMessageBox::Information, QStringLiteral("NoticeBox"));
}

namespace detail {

QFont DesignFont() {
  // 8-point Liberation Sans, metrically the same as Arial, fits every text
  // in its control.
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                    QStringLiteral("Helvetica")});
  font.setPointSizeF(8);
  return font;
}

void Defer(std::function<void()> work) { QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection); }

int RunEventLoop() { return QApplication::exec(); }

void QuitEventLoop(int exit_status) {
  for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
  QCoreApplication::exit(exit_status);
}

std::string ProgramName() { return QApplication::applicationName().toStdString(); }

}  // namespace detail
}  // namespace zarnik::ui
