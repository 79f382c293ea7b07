#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QStyleFactory>

#include "ui/toolkit/backend.h"
#include "ui/toolkit/program.h"
#include "ui/toolkit/qt/native.h"

namespace zarnik::ui {

struct Toolkit::State {
  QApplication application;
  State(int& argc, char** argv) : application(argc, argv) {}
};

Toolkit::Toolkit(int& argc, char** argv, const ProgramInfo& info) : state_(std::make_unique<State>(argc, argv)) {
  QApplication::setApplicationName(detail::ToQString(info.name));
  QApplication::setApplicationVersion(detail::ToQString(info.version));
  // The program ends when its main window says so, not when Qt counts
  // its windows.
  QApplication::setQuitOnLastWindowClosed(false);
  // Controls are placed to the pixel, so the style and the default font are
  // fixed rather than taken from the desktop: Fusion draws compact controls
  // everywhere, and 8-point Liberation Sans (metrically the same as Arial)
  // fits every text in its control.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                    QStringLiteral("Helvetica")});
  font.setPointSizeF(8);
  QApplication::setFont(font);
}

Toolkit::~Toolkit() = default;

void ShowErrorBox(std::string_view title, std::string_view text) {
  QMessageBox box(QMessageBox::Critical, detail::ToQString(title), detail::ToQString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.exec();
}

namespace detail {

void Defer(std::function<void()> work) { QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection); }

int RunEventLoop() { return QApplication::exec(); }

void QuitEventLoop(int exit_status) {
  for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
  QCoreApplication::exit(exit_status);
}

std::string ProgramName() { return QApplication::applicationName().toStdString(); }

}  // namespace detail
}  // namespace zarnik::ui
