#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <set>
#include <string>
#include <utility>

#include "backend.h"
#include "qt/native.h"

namespace zarnik::ui::detail {
namespace {

// xdg-open's exit statuses, in the words of its manual page.
std::string XdgOpenFailure(int status) {
  const char* meaning = [status] {
    switch (status) {
      case 1: return "Error in command line syntax.";
      case 2: return "One of the files passed on the command line did not exist.";
      case 3: return "A required tool could not be found.";
      case 4: return "The action failed.";
      default: return "";
    }
  }();
  return "xdg-open ended with status " + std::to_string(status) + (*meaning != '\0' ? ": " : ".") + meaning;
}

// The openers still running. Destroying a QProcess kills its program, and
// xdg-open may run the browser itself and wait for it, so one is kept
// until it ends, beyond the program's own end if need be.
std::set<QProcess*>& Running() {
  static auto* running = new std::set<QProcess*>;
  return *running;
}

void Ended(QProcess* opener) {
  Running().erase(opener);
  opener->deleteLater();
}

// Qt's own way: the platform's services, which find a browser in one of
// several ways but tell only whether they started something.
void OpenThroughQt(const QUrl& url, const std::function<void(std::string_view)>& failed) {
  if (!QDesktopServices::openUrl(url)) failed("No program to open web pages with was found.");
}

}  // namespace

// Qt starts xdg-open detached and so never learns that it failed, as it
// does when it finds no browser; the program starts it itself and watches
// how it ends. On Wayland Qt also hands the browser the compositor's token
// that lets its window come to the front, which only Qt can ask for, so
// there the page goes through Qt. Owner and show command have no meaning
// here.
void StartBrowser(NativeHandle, std::string_view address, int, std::function<void(std::string_view reason)> failed) {
  const QUrl url(ToQString(address), QUrl::StrictMode);
  const QString xdg_open = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (xdg_open.isEmpty() || QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    OpenThroughQt(url, failed);
    return;
  }
  auto* opener = new QProcess;
  Running().insert(opener);
  // Its messages go where the program's own go; it reads nothing.
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  opener->setStandardInputFile(QProcess::nullDevice());
  QObject::connect(opener, &QProcess::finished, [opener, failed](int status, QProcess::ExitStatus how) {
    Ended(opener);
    if (how == QProcess::CrashExit) {
      failed("xdg-open was ended by a signal.");
    } else if (status != 0) {
      failed(XdgOpenFailure(status));
    }
  });
  QObject::connect(opener, &QProcess::errorOccurred, [opener, failed](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    const std::string why = opener->errorString().toStdString();
    Ended(opener);
    failed(why);
  });
  opener->start(xdg_open, {QString::fromLatin1(url.toEncoded())});
}

}  // namespace zarnik::ui::detail
