#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QStyleFactory>
#include <exception>
#include <optional>

#include "ui/toolkit/program.h"
#include "ui/toolkit/qt/native.h"
#include "ui/toolkit/window.h"

namespace zarnik::ui {
namespace {

// Set by EndProgram; also read when the program ends before its event loop
// has started.
std::optional<int> g_exit_status;

}  // namespace

std::optional<std::string> DisplayProblem() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    return "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
           "to try it without one: xvfb-run -a make run";
  }
#endif
  return std::nullopt;
}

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

int Toolkit::Run(Window& main_window) {
  g_exit_status.reset();
  RunHandler([&] { main_window.Show(); });
  if (g_exit_status) return *g_exit_status;
  return QApplication::exec();
}

void EndProgram(int exit_status) {
  g_exit_status = exit_status;
  for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
  QCoreApplication::exit(exit_status);
}

void ShowErrorBox(std::string_view title, std::string_view text) {
  QMessageBox box(QMessageBox::Critical, detail::ToQString(title), detail::ToQString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.exec();
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(QApplication::applicationName().toStdString(), error.what());
    EndProgram(1);
  } catch (...) {
    ShowErrorBox(QApplication::applicationName().toStdString(), "An unknown error has occurred.");
    EndProgram(1);
  }
}

}  // namespace zarnik::ui
